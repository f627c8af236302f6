// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>

#include <functional>
#include <optional>

// What a message box showed.
struct CajaVista
{
    QString titulo;
    QString texto; // as built by the program, lines joined by CR LF
    QMessageBox::Icon icono = QMessageBox::NoIcon;
    QMessageBox::StandardButtons botones;
    QStringList textosBotones;                                      // as the player reads them, in the box's order
    QMessageBox::StandardButton porDefecto = QMessageBox::NoButton; // what Enter chooses
};

// Answers the program's modal message boxes as a player would, one answer
// per box in order, and records what each box showed. A box that finds no
// answer left is closed with Escape and counted in `sinRespuesta`, unless
// `siempre` gives the answer for every box beyond the list.
// `mientrasAbierta` runs once for each box while it is open, before it is
// answered: the test's chance to send events at an open box.
//
// Each box is seen as it is shown and answered from inside its own event
// loop: the answer is posted when the box shows, and runs once the box's
// exec() is waiting for it. (An answer given before that loop runs would
// close a box that exec() then waits on for ever.) While two answerers are
// alive, the one made last answers.
class RespondedorCajas : public QObject
{
public:
    explicit RespondedorCajas(QList<QMessageBox::StandardButton> respuestas = {});
    ~RespondedorCajas() override;

    QList<CajaVista> vistas;
    int sinRespuesta = 0;
    std::function<void(const CajaVista &)> mientrasAbierta;
    std::optional<QMessageBox::StandardButton> siempre;

protected:
    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    void responder(QMessageBox *caja, const CajaVista &vista);

    QList<QMessageBox::StandardButton> respuestas;
};
