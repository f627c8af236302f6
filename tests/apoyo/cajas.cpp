#include "cajas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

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
    sondeo.setInterval(5);
    connect(&sondeo, &QTimer::timeout, this, &RespondedorCajas::mirar);
    sondeo.start();
}

void RespondedorCajas::mirar()
{
    auto *caja = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!caja || caja == ultima || !caja->isVisible())
        return;
    ultima = caja;
    sondeo.stop(); // no second look while this one is being answered

    CajaVista vista;
    vista.titulo = caja->windowTitle();
    vista.texto = caja->property("textoOriginal").toString();
    vista.icono = caja->icon();
    vista.botones = caja->standardButtons();
    for (QAbstractButton *boton : caja->buttons())
        vista.textosBotones << boton->text();
    vistas << vista;

    QPointer<QMessageBox> viva(caja);
    if (mientrasAbierta)
        mientrasAbierta(vista);
    if (viva) {
        if (respuestas.isEmpty()) {
            ++sinRespuesta;
            viva->reject();
        } else {
            QAbstractButton *boton = viva->button(respuestas.takeFirst());
            if (boton)
                boton->click();
            else
                viva->reject();
        }
    }
    sondeo.start();
}
