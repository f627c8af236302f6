#pragma once

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

// What a message box showed.
struct CajaVista
{
    QString titulo;
    QString texto;         // as built by the program, lines joined by CR LF
    QMessageBox::Icon icono = QMessageBox::NoIcon;
    QMessageBox::StandardButtons botones;
    QStringList textosBotones; // as the player reads them, in the box's order
};

// Answers the program's modal message boxes as a player would, one answer
// per box in order, and records what each box showed. A box that finds no
// answer left is closed with Escape and counted in `sinRespuesta`.
// `mientrasAbierta` runs once for each box while it is open, before it is
// answered: the test's chance to send events at an open box.
class RespondedorCajas : public QObject
{
public:
    explicit RespondedorCajas(QList<QMessageBox::StandardButton> respuestas = {});

    QList<CajaVista> vistas;
    int sinRespuesta = 0;
    std::function<void(const CajaVista &)> mientrasAbierta;

private:
    void mirar();

    QList<QMessageBox::StandardButton> respuestas;
    QTimer sondeo;
    // The box last answered. Tracked, not a bare address: the next box of
    // the same call site is often built at the very address of the last.
    QPointer<QMessageBox> ultima;
};
