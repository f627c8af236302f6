// SPDX-License-Identifier: GPL-3.0-or-later

// The window: its controls and picture, the set-up, a new game, the keys,
// the end and the error paths, on a real pseudo-terminal. One event at a
// time is tested in tst_despachador.cpp, the question before a game is
// lost in tst_confirmacion.cpp.

#include "apoyo/cajas.h"
#include "apoyo/jugadas.h"
#include "ui/confirmacion.h"
#include "ui/fichas.h"
#include "ui/imagentablero.h"
#include "ui/traduccion.h"

#include <QMenuBar>
#include <QPainter>
#include <QStatusBar>
#include <QTest>
#include <QTranslator>

#include <QScopeGuard>

#include <algorithm>
#include <cmath>

namespace {

// The device pixels of `imagen` that have exactly the colour `color`, as one
// bounding rectangle, and how many of them lie inside `dentro`.
QRect pixelesDeColor(const QImage &imagen, QColor color)
{
    QRect caja;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x)
            if (imagen.pixel(x, y) == color.rgb())
                caja |= QRect(x, y, 1, 1);
    return caja;
}

int pixelesDeColorEn(const QImage &imagen, QColor color, const QRect &dentro)
{
    int cuantos = 0;
    for (int y = dentro.top(); y <= dentro.bottom(); ++y)
        for (int x = dentro.left(); x <= dentro.right(); ++x)
            cuantos += imagen.pixel(x, y) == color.rgb();
    return cuantos;
}

// WCAG's contrast ratio between two colours: 4.5 or more reads well.
double contraste(QColor una, QColor otra)
{
    auto luminancia = [](QColor c) {
        auto lineal = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * lineal(c.redF()) + 0.7152 * lineal(c.greenF()) + 0.0722 * lineal(c.blueF());
    };
    const double a = luminancia(una), b = luminancia(otra);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

} // namespace

class PruebaVentana : public QObject
{
    Q_OBJECT

private slots:
    void estadoTrasLaCarga()
    {
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        QVERIFY(w.cmdturno->isEnabled() && w.cmdturno->Visible());
        QVERIFY(!w.cmdTirar1->isEnabled() && !w.cmdTirar1->Visible());
        QCOMPARE(w.Label1->text(), QString());
        QCOMPARE(w.lblRecibe->text(), QString());
        QCOMPARE(w.Label2->text(), QString());
        QCOMPARE(w.cmdFicha1->Left(), 8400);
        QCOMPARE(w.cmdFicha1->Top(), 5800);
        QCOMPARE(w.cmdFicha2->Left(), 8400);
        QCOMPARE(w.cmdFicha2->Top(), 6100);
        QVERIFY(!w.Timer1.Enabled() && !w.Timer2.Enabled());
        QCOMPARE(w.Timer1.Interval(), 500);
        QCOMPARE(w.Timer2.Interval(), 500);
        QCOMPARE(w.estadoTurno, Entero16(0));
        QCOMPARE(w.direccion, Entero16(1));
        QCOMPARE(w.juegoIniciado, Entero16(0));
        QCOMPARE(w.posFicha1, Entero16(97));
        QCOMPARE(w.posFicha2, Entero16(97));
        QCOMPARE(w.nuevo, Entero16(0));
        QCOMPARE(w.coordX(100), Entero16(5400));
        QCOMPARE(w.destino(74), Entero16(100));
        // The link as the first load leaves it.
        QVERIFY(w.Comm1.PortOpen());
        QCOMPARE(w.Comm1.Settings(), QStringLiteral("9600,n,8,1"));
        QCOMPARE(w.Comm1.RThreshold(), qint16(1));
        QCOMPARE(w.Comm1.SThreshold(), qint16(1));
        QCOMPARE(w.Comm1.Handshaking(), 0);
        QVERIFY(!w.Comm1.DTREnable() && !w.Comm1.NullDiscard());
        QCOMPARE(lado.codigoFin, -1);
    }

    void unJuegoNuevoDejaElPuertoYLoDemas()
    {
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        // This side won the turn with a 6 against a 2; then the other side,
        // out of turn, rolled a 4 from 98 (the test's setting of the board),
        // and token 2 is on its way back from 100.
        QVERIFY(decidirQuienEmpieza(lado, pty, 6, 2));
        w.posFicha2 = 98;
        QVERIFY(recibir(lado, pty, " 4"));
        for (int tick = 0; tick < 3; ++tick)
            w.Timer2.disparar();
        QCOMPARE(w.posFicha2, Entero16(99));
        QCOMPARE(w.direccion, Entero16(-1));
        QVERIFY(w.Timer2.Enabled());
        QVERIFY(w.cmdTirar1->isEnabled() && w.cmdTirar1->Visible());
        QCOMPARE(w.contador2, Entero16(4));

        RespondedorCajas jugador({QMessageBox::Ok}); // "Aceptar" to ending the game under way
        w.mnuJuego_Nuevo->trigger();
        QCOMPARE(jugador.vistas.size(), 1);

        QCOMPARE(w.nuevo, Entero16(1));
        // What the set-up leaves as it was.
        QCOMPARE(w.dado, Entero16(4));
        QCOMPARE(w.dadoFicha1, Entero16(6));
        QCOMPARE(w.dadoFicha2, Entero16(4));
        QCOMPARE(w.aleatorio, sorteoDeTirada(6));
        QCOMPARE(w.contador2, Entero16(4));
        QCOMPARE(w.Label2->text(), QStringLiteral("Comienza la Ficha1"));
        // What it starts again.
        QCOMPARE(w.Label1->text(), QString());
        QCOMPARE(w.lblRecibe->text(), QString());
        QVERIFY(w.cmdturno->Visible() && w.cmdturno->isEnabled());
        QVERIFY(!w.cmdTirar1->Visible() && !w.cmdTirar1->isEnabled());
        QCOMPARE(w.estadoTurno, Entero16(0));
        QCOMPARE(w.juegoIniciado, Entero16(0));
        QCOMPARE(w.direccion, Entero16(1));
        QCOMPARE(w.posFicha1, Entero16(97));
        QCOMPARE(w.posFicha2, Entero16(97));
        QCOMPARE(w.cmdFicha1->Left(), 8400);
        QCOMPARE(w.cmdFicha2->Left(), 8400);
        QCOMPARE(w.cmdFicha2->Top(), 6100);
        QVERIFY(!w.Timer1.Enabled() && !w.Timer2.Enabled());

        // The port stayed open and configured: what arrives now still
        // reaches the receive handler, as the peer's negotiation roll.
        w.mnuJuego_Nuevo->trigger();
        QVERIFY(w.Comm1.PortOpen());
        QVERIFY(recibir(lado, pty, " 6"));
        QCOMPARE(w.lblRecibe->text(), QStringLiteral(" 6"));
        QCOMPARE(w.dadoFicha2, Entero16(6));
        QCOMPARE(w.estadoTurno, Entero16(1));
        QCOMPARE(w.posFicha2, Entero16(97));
    }

    void controles_data()
    {
        QTest::addColumn<QString>("nombre");
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<QString>("caption");
        QTest::newRow("cmdturno") << "cmdturno" << QRect(8880, 1800, 855, 495) << "Turno";
        QTest::newRow("cmdTirar1") << "cmdTirar1" << QRect(8880, 600, 1575, 855) << "&Tirar Dado";
        QTest::newRow("Label2") << "Label2" << QRect(8880, 2520, 1455, 495) << "";
        QTest::newRow("lblRecibe") << "lblRecibe" << QRect(9720, 4200, 495, 375) << "";
        QTest::newRow("Label1") << "Label1" << QRect(9720, 3240, 495, 375) << "";
        QTest::newRow("StatusBar1") << "StatusBar1" << QRect(0, 6135, 11520, 375) << "";
        QTest::newRow("Image") << "Image" << QRect(-120, 720, 8565, 6000) << "";
    }

    void controles()
    {
        QFETCH(QString, nombre);
        QFETCH(QRect, twips);
        QFETCH(QString, caption);
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        const QHash<QString, QWidget *> controles{
            {"cmdturno", w.cmdturno}, {"cmdTirar1", w.cmdTirar1},   {"Label2", w.Label2}, {"lblRecibe", w.lblRecibe},
            {"Label1", w.Label1},     {"StatusBar1", w.StatusBar1}, {"Image", w.Image}};
        QWidget *control = controles.value(nombre);
        QCOMPARE(control->geometry(), QRect(twips.x() / 15, twips.y() / 15, twips.width() / 15, twips.height() / 15));
        if (auto *boton = qobject_cast<QPushButton *>(control))
            QCOMPARE(boton->text(), caption);
        if (auto *etiqueta = qobject_cast<QLabel *>(control))
            QCOMPARE(etiqueta->text(), caption);
    }

    void ventanaYMenus()
    {
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        QCOMPARE(w.windowTitle(), QStringLiteral("Serpientes y Escaleras"));
        QCOMPARE(w.cliente->size(), QSize(768, 434));
        QCOMPARE(w.Label3->text(), QStringLiteral("Ficha 1"));
        QCOMPARE(w.Label4->text(), QStringLiteral("Ficha 2"));
        QCOMPARE(w.Label3->pos(), QPoint(600, 224));
        QCOMPARE(w.Label4->pos(), QPoint(600, 288));
        QCOMPARE(w.cmdFicha1->text(), QStringLiteral("1"));
        QCOMPARE(w.cmdFicha2->text(), QStringLiteral("2"));
        QCOMPARE(w.cmdFicha1->size(), QSize(17, 25));

        const QList<QAction *> menus = w.menuBar()->actions();
        QCOMPARE(menus.size(), 2);
        QCOMPARE(menus[0]->text(), QStringLiteral("&Juego"));
        QCOMPARE(menus[1]->text(), QStringLiteral("Ayuda"));
        QCOMPARE(w.mnuJuego->actions(), (QList<QAction *>{w.mnuJuego_Nuevo, w.mnuJuego_Salir}));
        QCOMPARE(w.mnuAyuda->actions(), (QList<QAction *>{w.mnu_Ayuda_Acercade, w.mnu_Ayuda_Instrucciones}));
        QCOMPARE(w.mnuJuego_Nuevo->text(), QStringLiteral("&Nuevo"));
        QCOMPARE(w.mnuJuego_Salir->text(), QStringLiteral("&Salir"));
        QCOMPARE(w.mnu_Ayuda_Acercade->text(), QStringLiteral("A cerca de..."));
        QCOMPARE(w.mnu_Ayuda_Instrucciones->text(), QStringLiteral("Instrucciones"));
        // The desktop's usual keys beside the access keys.
        QCOMPARE(w.mnuJuego_Nuevo->shortcut(), QKeySequence(QStringLiteral("Ctrl+N")));
        QCOMPARE(w.mnuJuego_Salir->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
        QCOMPARE(w.mnu_Ayuda_Instrucciones->shortcut(), QKeySequence(QStringLiteral("F1")));
        QVERIFY(w.mnu_Ayuda_Acercade->shortcut().isEmpty());
    }

    void ordenDeDibujoYDeTabulacion()
    {
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        // Children are drawn in creation order: the last one is on top.
        QList<QWidget *> deAbajoArriba;
        for (QObject *hijo : w.cliente->children())
            if (auto *control = qobject_cast<QWidget *>(hijo))
                deAbajoArriba << control;
        const QList<QWidget *> esperado{w.Image,     w.Label1,     w.lblRecibe, w.Label3,    w.Label4,  w.Label2,
                                        w.cmdTirar1, w.StatusBar1, w.cmdFicha1, w.cmdFicha2, w.cmdturno};
        QCOMPARE(deAbajoArriba, esperado);

        QWidget *siguiente = w.cmdTirar1;
        const QList<QWidget *> tabulacion{w.StatusBar1, w.cmdFicha1, w.cmdFicha2, w.cmdturno};
        for (QWidget *control : tabulacion) {
            siguiente = siguiente->nextInFocusChain();
            QCOMPARE(siguiente, control);
        }
        for (QLabel *etiqueta : {w.Label1, w.Label2, w.Label3, w.Label4, w.lblRecibe})
            QCOMPARE(etiqueta->focusPolicy(), Qt::NoFocus);
        QVERIFY(!w.cmdturno->isDefault() && !w.cmdTirar1->isDefault());
    }

    void soloLaBarraSigueAlBorde()
    {
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect imagen = w.Image->geometry();
        const QRect turno = w.cmdturno->geometry();
        for (const QSize tamano : {QSize(1000, 600), QSize(500, 300)}) {
            w.resize(tamano);
            QVERIFY(QTest::qWaitFor([&] { return w.StatusBar1->width() == w.cliente->width(); }, 2000));
            QCOMPARE(w.StatusBar1->geometry(), QRect(0, w.cliente->height() - 25, w.cliente->width(), 25));
            QCOMPARE(w.Image->geometry(), imagen);
            QCOMPARE(w.cmdturno->geometry(), turno);
        }
    }

    // The keys reach their menu items from the window: F1 opens the
    // instructions, Ctrl+N starts a new game (asking first during one),
    // Ctrl+Q ends the program.
    void atajosDeTeclado()
    {
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        {
            RespondedorCajas jugador({QMessageBox::Ok});
            QTest::keyClick(&w, Qt::Key_F1);
            QCOMPARE(jugador.vistas.size(), 1);
            QCOMPARE(jugador.vistas[0].titulo, QStringLiteral("INSTRUCCIONES"));
        }
        w.activateWindow(); // as the desktop does once the box is gone
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(tirar(lado, pty, w.cmdturno, 3));
        {
            RespondedorCajas jugador({QMessageBox::Ok});
            QTest::keyClick(&w, Qt::Key_N, Qt::ControlModifier);
            QCOMPARE(jugador.vistas.size(), 1);
            QCOMPARE(jugador.vistas[0].texto, preguntaNuevo());
        }
        QCOMPARE(w.nuevo, Entero16(1));
        QVERIFY(w.cmdturno->isEnabled());
        QVERIFY(QTest::qWaitForWindowActive(&w));
        RespondedorCajas jugador;
        QTest::keyClick(&w, Qt::Key_Q, Qt::ControlModifier);
        QCOMPARE(jugador.vistas.size(), 0); // no game under way: nothing to ask
        QCOMPARE(lado.codigoFin, 0);
    }

    // The window grows, but never below its client area of 768 x 434
    // pixels, which holds every button.
    void noSeAchicaMasQueSuAreaCliente()
    {
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QSize inicial = w.size();
        QCOMPARE(w.minimumSize().expandedTo(w.minimumSizeHint()), inicial);
        w.resize(10, 10);
        QVERIFY(QTest::qWaitFor([&] { return w.size() == inicial; }, 2000));
        QCOMPARE(w.cliente->size(), QSize(768, 434));
        QVERIFY(w.cliente->rect().contains(w.cmdTirar1->geometry()));
        w.resize(inicial + QSize(100, 50));
        QVERIFY(QTest::qWaitFor([&] { return w.cliente->size() == QSize(868, 484); }, 2000));
    }

    // A token stands wholly inside its square's cell, clear of the grid
    // lines, at every screen density: Qt scales the window's pixels, and the
    // picture is drawn at the screen's own density. Checked in device pixels,
    // with the button on the pixel where the window puts it and the geometry
    // that draws the picture.
    void cadaFichaCabeEnSuCasilla_data()
    {
        QTest::addColumn<qreal>("densidad");
        QTest::newRow("96 dpi") << 1.0;
        QTest::newRow("144 dpi") << 1.5;
        QTest::newRow("192 dpi") << 2.0;
    }

    void cadaFichaCabeEnSuCasilla()
    {
        QFETCH(qreal, densidad);
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        for (int n = 1; n <= 100; ++n) {
            w.cmdFicha1->setLeft(w.coordX(n));
            w.cmdFicha1->setTop(w.coordY(n));
            const QPointF esquina = w.cmdFicha1->pos() - w.Image->pos();
            QCOMPARE(esquina, esquinaFicha(n));
            // Every device pixel the button touches...
            const QRect ficha = QRectF(esquina * densidad, QSizeF(w.cmdFicha1->size()) * densidad).toAlignedRect();
            // ...lies wholly inside the cell's grid lines, one logical pixel wide.
            const QRectF celda = celdaCasilla(n);
            const QRectF dentro(celda.topLeft() * densidad + QPointF(densidad, densidad) / 2,
                                celda.bottomRight() * densidad - QPointF(densidad, densidad) / 2);
            const QRect pixelesDentro(
                QPoint(int(std::ceil(dentro.left())), int(std::ceil(dentro.top()))),
                QPoint(int(std::floor(dentro.right())) - 1, int(std::floor(dentro.bottom())) - 1));
            QVERIFY2(pixelesDentro.contains(ficha),
                     qPrintable(QStringLiteral("square %1: token %2,%3 to %4,%5, cell %6,%7 to %8,%9")
                                    .arg(n)
                                    .arg(ficha.left())
                                    .arg(ficha.top())
                                    .arg(ficha.right())
                                    .arg(ficha.bottom())
                                    .arg(pixelesDentro.left())
                                    .arg(pixelesDentro.top())
                                    .arg(pixelesDentro.right())
                                    .arg(pixelesDentro.bottom())));
            // Its corner in the cell's upper right quarter, leaving the left
            // part to the number and to the ends of snakes and ladders.
            const QRectF cuartoSuperiorDerecho(celda.center().x(), celda.top(), celda.width() / 2, celda.height() / 2);
            QVERIFY2(cuartoSuperiorDerecho.contains(esquina), qPrintable(QStringLiteral("square %1").arg(n)));
        }
    }

    // Both tokens on one square stand side by side, each wholly inside the
    // square's cell and neither covering the other, on every square, at
    // both densities and under a light and a dark desktop palette: seen in
    // the window as drawn, by the tokens' own colours. A token alone stands
    // on its spot, and Left and Top read back the square's place.
    void dosFichasEnUnaCasilla_data()
    {
        QTest::addColumn<qreal>("densidad");
        QTest::addColumn<bool>("oscuro");
        QTest::newRow("96 dpi, light") << 1.0 << false;
        QTest::newRow("192 dpi, light") << 2.0 << false;
        QTest::newRow("96 dpi, dark") << 1.0 << true;
        QTest::newRow("192 dpi, dark") << 2.0 << true;
    }

    void dosFichasEnUnaCasilla()
    {
        QFETCH(qreal, densidad);
        QFETCH(bool, oscuro);
        const QPalette paletaPrevia = QApplication::palette();
        const auto restaurar = qScopeGuard([&] { QApplication::setPalette(paletaPrevia); });
        if (oscuro)
            QApplication::setPalette(QPalette(QColor(45, 45, 48), QColor(30, 30, 30)));
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        const QColor propia = colorFichaPropia(), ajena = colorFichaAjena();
        QVERIFY(propia != ajena);
        for (BotonFicha *ficha : {w.cmdFicha1, w.cmdFicha2})
            QVERIFY2(contraste(ficha->colorRelleno(), ficha->colorLetra()) >= 4.5, qPrintable(ficha->text()));
        QCOMPARE(w.cmdFicha1->colorRelleno(), propia);
        QCOMPARE(w.cmdFicha2->colorRelleno(), ajena);

        for (int n = 1; n <= 100; ++n) {
            for (BotonFicha *ficha : {w.cmdFicha1, w.cmdFicha2}) {
                ficha->setLeft(w.coordX(n));
                ficha->setTop(w.coordY(n));
                QCOMPARE(ficha->Left(), int(w.coordX(n)));
                QCOMPARE(ficha->Top(), int(w.coordY(n)));
            }
            // The cell and a token's size around it, where a token out of
            // place would show.
            QRectF celda = celdaCasilla(n).translated(w.Image->pos());
            const QRect zona = celda.toAlignedRect().adjusted(-25, -25, 25, 25);
            QImage vista(zona.size() * densidad, QImage::Format_ARGB32);
            vista.setDevicePixelRatio(densidad);
            {
                QPainter pintor(&vista);
                w.cliente->render(&pintor, QPoint(), QRegion(zona));
            }
            celda.translate(-zona.topLeft());
            // The cell's device pixels inside its grid lines.
            const QRect dentro(
                QPoint(int(std::ceil((celda.left() + 0.5) * densidad)), int(std::ceil((celda.top() + 0.5) * densidad))),
                QPoint(int(std::floor((celda.right() - 0.5) * densidad)) - 1,
                       int(std::floor((celda.bottom() - 0.5) * densidad)) - 1));
            const QRect una = pixelesDeColor(vista, propia);
            const QRect otra = pixelesDeColor(vista, ajena);
            const QString donde = QStringLiteral(
                                      "square %1: cell %2,%3 to %4,%5; token 1 %6,%7 to %8,%9; token 2 "
                                      "%10,%11 to %12,%13")
                                      .arg(n)
                                      .arg(dentro.left())
                                      .arg(dentro.top())
                                      .arg(dentro.right())
                                      .arg(dentro.bottom())
                                      .arg(una.left())
                                      .arg(una.top())
                                      .arg(una.right())
                                      .arg(una.bottom())
                                      .arg(otra.left())
                                      .arg(otra.top())
                                      .arg(otra.right())
                                      .arg(otra.bottom());
            // Each token shows nearly whole (all but its border), inside the
            // cell, apart from the other, with its white digit on it.
            for (const QRect &ficha : {una, otra}) {
                QVERIFY2(ficha.width() >= 14 * densidad && ficha.height() >= 22 * densidad, qPrintable(donde));
                QVERIFY2(dentro.contains(ficha), qPrintable(donde));
                QVERIFY2(pixelesDeColorEn(vista, Qt::white, ficha) > 0, qPrintable(donde));
            }
            QVERIFY2(!una.intersects(otra), qPrintable(donde));

            // Token 2 goes back beside the board: token 1 stands alone, on
            // its spot again.
            w.cmdFicha2->setLeft(8400);
            w.cmdFicha2->setTop(6100);
            QCOMPARE(QPointF(w.cmdFicha1->pos() - w.Image->pos()), esquinaFicha(n));
        }
    }

    void laImagenSeDibuja()
    {
        for (const qreal proporcion : {1.0, 2.0}) {
            const QImage imagen = imagenTablero(proporcion);
            QCOMPARE(imagen.size(), QSize(571, 400) * proporcion);
            // A square's cell and the title band differ: something is drawn.
            const QPointF enCelda = celdaCasilla(50).center() * proporcion;
            QVERIFY(imagen.pixel(enCelda.toPoint()) != imagen.pixel(QPoint(5, 5) * proporcion));
            // The grid line between squares 80 and 81, where nothing crosses
            // it, lies where the cells' geometry says, sharp on whole pixels.
            const QPointF enLinea = QPointF(celdaCasilla(81).right(), celdaCasilla(81).center().y()) * proporcion;
            QCOMPARE(QColor(imagen.pixel(int(enLinea.x() - 0.5), int(enLinea.y()))), QColor(120, 80, 40));
        }
    }

    void laVentanaDibujada()
    {
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QImage vista = w.cliente->grab().toImage();
        QCOMPARE(vista.size(), QSize(768, 434));
        // The picture shows through where no control covers it, exactly as
        // drawn on its own.
        const QImage imagen = imagenTablero(1.0);
        const QPoint enImagen = celdaCasilla(40).topLeft().toPoint() + QPoint(5, 30);
        QCOMPARE(vista.pixel(enImagen + w.Image->pos()), imagen.pixel(enImagen));
    }

    // Qt's own texts speak Spanish with the game: the play-again box offers
    // "Aceptar" and "Cancelar". Without Qt's Spanish translation installed
    // the game still works, in Qt's English.
    void lasCajasHablanEspanol()
    {
        if (!traducirTextosDeQt(*QCoreApplication::instance()))
            QSKIP("Qt's Spanish translation (qtbase_es.qm, Debian package qt6-translations-l10n) is not installed");
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        RespondedorCajas jugador({QMessageBox::Ok, QMessageBox::Ok});
        // Token 1 rolls a 3 from square 97 and wins.
        w.dadoFicha1 = 3;
        w.contador1 = 1;
        w.Timer1.setEnabled(true);
        for (int tick = 0; tick < 3; ++tick)
            w.Timer1.disparar();
        for (QTranslator *traductor : QCoreApplication::instance()->findChildren<QTranslator *>()) {
            QCoreApplication::removeTranslator(traductor);
            delete traductor;
        }

        QCOMPARE(jugador.vistas.size(), 2);
        QCOMPARE(jugador.vistas[0].texto, QStringLiteral("Ganaste Ficha 1"));
        QCOMPARE(jugador.vistas[0].textosBotones, QStringList{QStringLiteral("Aceptar")});
        QCOMPARE(jugador.vistas[1].texto, QStringLiteral("quieres volver a jugar"));
        QStringList botones = jugador.vistas[1].textosBotones;
        botones.sort();
        QCOMPARE(botones, (QStringList{QStringLiteral("Aceptar"), QStringLiteral("Cancelar")}));
        QCOMPARE(lado.codigoFin, -1); // a new game started
    }

    void unErrorDeEjecucionTerminaElPrograma()
    {
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        RespondedorCajas jugador({QMessageBox::Ok});
        // A move whose end overflows the 16-bit range: the click starts a
        // walk, whose steps are then made 32767, a count that no die and
        // nothing received can give.
        QVERIFY(decidirQuienEmpieza(lado, pty, true));
        QVERIFY(tirar(lado, pty, w.cmdTirar1, 1));
        w.dadoFicha1 = 32767;
        w.Timer1.disparar();
        QCOMPARE(jugador.vistas.size(), 1);
        QCOMPARE(jugador.vistas[0].icono, QMessageBox::Critical);
        QCOMPARE(jugador.vistas[0].titulo, QStringLiteral("Serpientes y Escaleras"));
        QVERIFY(jugador.vistas[0].texto.contains(QStringLiteral("Desbordamiento")));
        QCOMPARE(lado.codigoFin, 1);
        QVERIFY(w.terminado());
        QCOMPARE(w.posFicha1, Entero16(97)); // the failed step was abandoned

        // Nothing more is handled, not even a tick of a timer forced on.
        w.Timer1.setEnabled(true);
        w.Timer1.disparar();
        QCOMPARE(w.posFicha1, Entero16(97));
    }

    void sinPuertoNoHayPartida()
    {
        RespondedorCajas jugador({QMessageBox::Ok});
        Lado lado(QStringLiteral("/dev/no-such-serial-port"));
        QCOMPARE(lado.codigoFin, 1);
        QCOMPARE(jugador.vistas.size(), 1);
        const QString texto = jugador.vistas[0].texto;
        QVERIFY(texto.contains(QStringLiteral("/dev/no-such-serial-port")));
        QVERIFY(texto.contains(QStringLiteral("no existe")));
        QVERIFY(texto.contains(QStringLiteral("--port")));
        QCOMPARE(jugador.vistas[0].icono, QMessageBox::Critical);
        // The set-up stopped at the port: no token was placed.
        QCOMPARE(lado->posFicha1, Entero16(0));
        QCOMPARE(lado->cmdFicha1->Left(), 8880);
    }

    void salirTermina()
    {
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        QVERIFY(decidirQuienEmpieza(lado, pty, true));
        QVERIFY(tirar(lado, pty, lado->cmdTirar1, 5));
        QVERIFY(lado->Timer1.Enabled());
        RespondedorCajas jugador({QMessageBox::Ok}); // "Aceptar" to ending the game under way
        lado->mnuJuego_Salir->trigger();
        QCOMPARE(lado.codigoFin, 0);
        QVERIFY(!lado->Timer1.Enabled());
        QCOMPARE(pty.leer(), QByteArray()); // nothing told to the peer
    }
};

QTEST_MAIN(PruebaVentana)
#include "tst_ventana.moc"
