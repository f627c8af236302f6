// SPDX-License-Identifier: GPL-3.0-or-later

#include "cajas.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

namespace {

QtMessageHandler manejadorPrevio = nullptr;

// Qt's offscreen platform warns at every message box it shows that it
// cannot pass size hints on; in tests full of boxes that buries what matters.
void sinAvisoDeTamano(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    if (tipo == QtWarningMsg && texto.contains(QLatin1String("propagateSizeHints")))
        return;
    manejadorPrevio(tipo, contexto, texto);
}

} // namespace

RespondedorCajas::RespondedorCajas(QList<QMessageBox::StandardButton> respuestas)
    : respuestas(std::move(respuestas))
{
    // Installed over the test framework's own handler, once it is in place.
    static const bool instalado = (manejadorPrevio = qInstallMessageHandler(sinAvisoDeTamano), true);
    Q_UNUSED(instalado);
    QCoreApplication::instance()->installEventFilter(this);
}

RespondedorCajas::~RespondedorCajas()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

bool RespondedorCajas::eventFilter(QObject *objeto, QEvent *evento)
{
    auto *caja = qobject_cast<QMessageBox *>(objeto);
    if (!caja || evento->type() != QEvent::Show)
        return false;
    // One player per box: the answerer made last takes it.
    static const char *const tomada = "respondedorCajas";
    if (caja->property(tomada).toBool())
        return false;
    caja->setProperty(tomada, true);
    CajaVista vista;
    vista.titulo = caja->windowTitle();
    vista.texto = caja->property("textoOriginal").toString();
    vista.icono = caja->icon();
    vista.botones = caja->standardButtons();
    for (QAbstractButton *boton : caja->buttons())
        vista.textosBotones << boton->text();
    if (QPushButton *boton = caja->defaultButton())
        vista.porDefecto = caja->standardButton(boton);
    vistas << vista;
    // Runs in the box's own event loop; dropped if the box or this player
    // goes first.
    QPointer<RespondedorCajas> yo(this);
    QPointer<QMessageBox> viva(caja);
    QMetaObject::invokeMethod(
        caja,
        [yo, viva, vista] {
            if (yo && viva)
                yo->responder(viva, vista);
        },
        Qt::QueuedConnection);
    return false;
}

void RespondedorCajas::responder(QMessageBox *caja, const CajaVista &vista)
{
    QPointer<QMessageBox> viva(caja);
    if (mientrasAbierta)
        mientrasAbierta(vista);
    if (!viva)
        return;
    std::optional<QMessageBox::StandardButton> respuesta = siempre;
    if (!respuestas.isEmpty())
        respuesta = respuestas.takeFirst();
    if (!respuesta) {
        ++sinRespuesta;
        viva->reject();
        return;
    }
    if (QAbstractButton *boton = viva->button(*respuesta))
        boton->click();
    else
        viva->reject();
}
