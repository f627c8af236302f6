#include "cajas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>

RespondedorCajas::RespondedorCajas(QList<QMessageBox::StandardButton> respuestas)
    : respuestas(std::move(respuestas))
{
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
