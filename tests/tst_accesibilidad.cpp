// SPDX-License-Identifier: GPL-3.0-or-later

// What a screen reader reads of the window, through Qt's accessibility
// interface: the tokens by name and by where they stand, the roll and turn
// labels with what they hold, and the board with its ladders and snakes.
// The window runs on a real pseudo-terminal whose far end the test holds.

#include "apoyo/cajas.h"
#include "apoyo/jugadas.h"
#include "game/tablero.h"
#include "ui/imagentablero.h"

#include <QAccessible>
#include <QApplication>
#include <QTest>

namespace {

QString leer(QObject *control, QAccessible::Text que)
{
    QAccessibleInterface *interfaz = QAccessible::queryAccessibleInterface(control);
    return interfaz ? interfaz->text(que) : QStringLiteral("<no accessible interface>");
}

QString nombre(QObject *control)
{
    return leer(control, QAccessible::Name);
}

QString descripcion(QObject *control)
{
    return leer(control, QAccessible::Description);
}

const QString juntoAlTablero
    = QStringLiteral("Espera junto al tablero; su primer movimiento cuenta desde la casilla 97");

// A window on a pseudo-terminal, its timers ticked by the test.
struct Mesa1
{
    Pseudoterminal pty;
    RespondedorCajas jugador{{QMessageBox::Ok, QMessageBox::Ok}};
    Lado lado{pty.dispositivo()};
    frmSerpientes &w = *lado.w;

    void caminar(Temporizador &timer)
    {
        for (int tick = 0; tick < 10 && timer.Enabled(); ++tick)
            timer.disparar();
    }
};

} // namespace

class PruebaAccesibilidad : public QObject
{
    Q_OBJECT

private slots:
    void nombresYDescripciones()
    {
        Mesa1 m;
        frmSerpientes &w = m.w;
        QCOMPARE(nombre(w.cmdFicha1), QStringLiteral("Ficha 1"));
        QCOMPARE(nombre(w.cmdFicha2), QStringLiteral("Ficha 2"));
        QCOMPARE(w.cmdFicha1->text(), QStringLiteral("1"));
        QCOMPARE(w.cmdFicha2->text(), QStringLiteral("2"));
        QCOMPARE(descripcion(w.cmdFicha1), juntoAlTablero);
        QCOMPARE(descripcion(w.cmdFicha2), juntoAlTablero);

        // The labels are read by their text, the roll itself; their
        // descriptions say what they hold.
        QVERIFY(decidirQuienEmpieza(m.lado, m.pty, true));
        for (QLabel *etiqueta : {w.Label1, w.Label2})
            QCOMPARE(nombre(etiqueta), etiqueta->text());
        QCOMPARE(nombre(w.Label1), QStringLiteral(" 4"));
        QCOMPARE(descripcion(w.Label1), QStringLiteral("Tirada de este equipo (ficha 1)"));
        QCOMPARE(descripcion(w.lblRecibe), QStringLiteral("Tirada recibida del otro equipo (ficha 2)"));
        QCOMPARE(descripcion(w.Label2), QStringLiteral("Quién comienza la partida"));
        QVERIFY(recibir(m.lado, m.pty, "x"));
        QCOMPARE(nombre(w.lblRecibe), QStringLiteral("x"));
    }

    void elTableroDiceSusAtajos()
    {
        Mesa1 m;
        QCOMPARE(nombre(m.w.Image), QStringLiteral("Tablero"));
        const QString texto = descripcion(m.w.Image);
        QVERIFY2(texto.startsWith(QStringLiteral("Tablero de 100 casillas; las fichas empiezan en la casilla 97. "
                                                 "9 escaleras: de 11 a 39, ")),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QStringLiteral("9 serpientes: de 18 a 6, ")), qPrintable(texto));
        for (const Atajo &atajo : atajos)
            QVERIFY2(texto.contains(QStringLiteral("de %1 a %2").arg(atajo.desde).arg(atajo.hasta)),
                     qPrintable(QStringLiteral("%1 -> %2 missing").arg(atajo.desde).arg(atajo.hasta)));
    }

    // A token's description changes when its move lands, not at each step,
    // and says which ladder or snake it took.
    void laFichaDiceDondeEsta_data()
    {
        QTest::addColumn<int>("ficha");
        QTest::addColumn<int>("desde");
        QTest::addColumn<int>("tirada");
        QTest::addColumn<QString>("esperada");
        QTest::newRow("token 1, a plain square") << 1 << 97 << 1 << "En la casilla 98";
        QTest::newRow("token 1, a ladder")
            << 1 << 9 << 2 << "En la casilla 39, tras subir por la escalera de la casilla 11";
        QTest::newRow("token 1, a snake")
            << 1 << 14 << 4 << "En la casilla 6, tras bajar por la serpiente de la casilla 18";
        QTest::newRow("token 2, a plain square") << 2 << 97 << 2 << "En la casilla 99";
        QTest::newRow("token 2, a snake")
            << 2 << 94 << 2 << "En la casilla 69, tras bajar por la serpiente de la casilla 96";
    }

    void laFichaDiceDondeEsta()
    {
        QFETCH(int, ficha);
        QFETCH(int, desde);
        QFETCH(int, tirada);
        QFETCH(QString, esperada);
        Mesa1 m;
        frmSerpientes &w = m.w;
        QVERIFY(decidirQuienEmpieza(m.lado, m.pty, ficha == 1));
        BotonComando *boton = ficha == 1 ? w.cmdFicha1 : w.cmdFicha2;
        Temporizador &timer = ficha == 1 ? w.Timer1 : w.Timer2;
        (ficha == 1 ? w.posFicha1 : w.posFicha2) = Entero16(desde); // where the test puts the token
        if (ficha == 1)
            QVERIFY(tirar(m.lado, m.pty, w.cmdTirar1, tirada));
        else
            QVERIFY(recibir(m.lado, m.pty, textoTirada(Entero16(tirada)).toLatin1()));
        QVERIFY(timer.Enabled());
        if (tirada > 1) {
            timer.disparar();
            QCOMPARE(descripcion(boton), juntoAlTablero); // a step is no landing
        }
        m.caminar(timer);
        QVERIFY(!timer.Enabled());
        QCOMPARE(descripcion(boton), esperada);

        // A new game puts it back beside the board.
        w.mnuJuego_Nuevo->trigger();
        QCOMPARE(descripcion(boton), juntoAlTablero);
    }

    // Keyboard focus is on the button offered, so that Space plays.
    void elFocoEstaEnElBotonOfrecido()
    {
        Mesa1 m;
        frmSerpientes &w = m.w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QCOMPARE(QApplication::focusWidget(), w.cmdturno); // at start

        QVERIFY(tirar(m.lado, m.pty, w.cmdturno, 3));
        QVERIFY(recibir(m.lado, m.pty, " 3"));
        QCOMPARE(w.Label2->text(), QStringLiteral("Volver a tirar"));
        QCOMPARE(QApplication::focusWidget(), w.cmdturno); // after a tie

        QVERIFY(decidirQuienEmpieza(m.lado, m.pty, true));
        QCOMPARE(QApplication::focusWidget(), w.cmdTirar1); // this side starts
        QTest::keyClick(w.cmdTirar1, Qt::Key_Space);
        QVERIFY(w.Timer1.Enabled()); // Space rolled
        m.caminar(w.Timer1);

        QVERIFY(recibir(m.lado, m.pty, " 2"));
        m.caminar(w.Timer2);
        QCOMPARE(QApplication::focusWidget(), w.cmdTirar1); // after token 2 landed

        w.mnuJuego_Nuevo->trigger(); // asked first, and accepted
        QCOMPARE(m.jugador.vistas.size(), 1);
        QVERIFY(QTest::qWaitForWindowActive(&w));          // back from the question
        QCOMPARE(QApplication::focusWidget(), w.cmdturno); // after a new game
        m.lado.tiradas = {5};
        QTest::keyClick(w.cmdturno, Qt::Key_Return);
        QCOMPARE(w.Label1->text(), QStringLiteral(" 5")); // Enter rolled
    }
};

QTEST_MAIN(PruebaAccesibilidad)
#include "tst_accesibilidad.moc"
