// SPDX-License-Identifier: GPL-3.0-or-later

// The board tables and the guarded 16-bit arithmetic.

#include "game/entero16.h"
#include "game/errorejecucion.h"
#include "game/estadojuego.h"

#include <QTest>

#include <set>

// Tests the board tables that llenarTablas fills into a GameState, and the guarded 16-bit helpers
// sumar16 and redondear16. One GameState, filled once before any slot runs, is shared by the table
// tests; tests that need an empty or refilled state build their own. The table checks cover each
// square's coordinates row by row, the snake and ladder destinations, and lookups outside squares
// 1 to 100, which throw ErrorEjecucion. The arithmetic checks probe the edges of the signed 16-bit
// range, where both helpers throw rather than wrap.
class PruebaTablero : public QObject
{
    Q_OBJECT

    GameState estado;

private slots:
    // Runs before every other slot, so each slot reading `estado` sees filled tables.
    void initTestCase() { llenarTablas(estado); }

    void filas_data()
    {
        QTest::addColumn<int>("primera");
        QTest::addColumn<int>("ultima");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("leftPrimera");
        QTest::addColumn<int>("leftUltima");
        // Rows alternate direction: odd rows run from 7800 down to 600 and even rows from 600 up
        // to 7800. Each row sits 600 above the one below it. The top row holds only nine squares,
        // so it ends at 600 + 8 * 600 = 5400.
        QTest::newRow("row 1, right to left") << 1 << 13 << 5800 << 7800 << 600;
        QTest::newRow("row 2, left to right") << 14 << 26 << 5200 << 600 << 7800;
        QTest::newRow("row 3") << 27 << 39 << 4600 << 7800 << 600;
        QTest::newRow("row 4") << 40 << 52 << 4000 << 600 << 7800;
        QTest::newRow("row 5") << 53 << 65 << 3400 << 7800 << 600;
        QTest::newRow("row 6") << 66 << 78 << 2800 << 600 << 7800;
        QTest::newRow("row 7") << 79 << 91 << 2200 << 7800 << 600;
        QTest::newRow("top row of nine") << 92 << 100 << 1600 << 600 << 5400;
    }

    void filas()
    {
        QFETCH(int, primera);
        QFETCH(int, ultima);
        QFETCH(int, top);
        QFETCH(int, leftPrimera);
        QFETCH(int, leftUltima);
        QCOMPARE(int(estado.coordX(primera)), leftPrimera);
        QCOMPARE(int(estado.coordX(ultima)), leftUltima);
        // Each square is 600 from its neighbour, for example square 5 on row 1 is at 7800 - 600 *
        // 4 = 6000.
        const int paso = leftUltima > leftPrimera ? 600 : -600;
        for (int n = primera; n <= ultima; ++n) {
            QCOMPARE(int(estado.coordY(n)), top);
            QCOMPARE(int(estado.coordX(n)), leftPrimera + paso * (n - primera));
        }
    }

    void serpientesYEscaleras_data()
    {
        QTest::addColumn<int>("casilla");
        QTest::addColumn<int>("destino");
        // Each pair is a square and where landing on it leads: higher for a ladder, lower for a
        // snake.
        const int tabla[][2]
            = {{11, 39}, {17, 67}, {18, 6},  {19, 45}, {21, 56},  {22, 2},  {26, 50}, {36, 20}, {43, 84},
               {52, 76}, {62, 14}, {70, 92}, {73, 8},  {74, 100}, {75, 30}, {78, 49}, {88, 40}, {96, 69}};
        for (const auto &fila : tabla)
            QTest::addRow("%d to %d", fila[0], fila[1]) << fila[0] << fila[1];
    }

    void serpientesYEscaleras()
    {
        QFETCH(int, casilla);
        QFETCH(int, destino);
        QCOMPARE(int(estado.destino(casilla)), destino);
    }

    void destinoEsLaMismaCasillaFueraDeLosAtajos()
    {
        const std::set<int> atajos{11, 17, 18, 19, 21, 22, 26, 36, 43, 52, 62, 70, 73, 74, 75, 78, 88, 96};
        for (int n = 1; n <= 100; ++n)
            if (!atajos.count(n))
                QCOMPARE(int(estado.destino(n)), n);
    }

    void unaConsultaResuelveElAterrizaje()
    {
        for (int n = 1; n <= 100; ++n) {
            // A single lookup must settle a landing, so no destination may itself start a snake or
            // ladder. Only square 74's ladder, or square 100 itself, may reach 100.
            const int fin = estado.destino(n);
            QVERIFY(fin >= 1 && fin <= 100);
            QCOMPARE(int(estado.destino(fin)), fin);
            if (fin == 100)
                QVERIFY(n == 74 || n == 100);
        }
    }

    void cadaVueltaSubeEnLinea()
    {
        // The last square of a row and the first square of the next share X and are one row apart:
        // 13 and 14 are both at 600, with tops 5800 and 5200.
        for (int abajo : {13, 26, 39, 52, 65, 78, 91}) {
            QCOMPARE(estado.coordX(abajo + 1), estado.coordX(abajo));
            QCOMPARE(estado.coordY(abajo) - estado.coordY(abajo + 1), 600);
        }
    }

    void volverALlenarDaLosMismosValores()
    {
        // Filling the same state twice must give the same values as filling once.
        GameState otro;
        llenarTablas(otro);
        llenarTablas(otro);
        for (int n = 1; n <= 100; ++n) {
            QCOMPARE(otro.coordX(n), estado.coordX(n));
            QCOMPARE(otro.coordY(n), estado.coordY(n));
            QCOMPARE(otro.destino(n), estado.destino(n));
        }
    }

    void elEstadoEmpiezaACero()
    {
        // Before llenarTablas, fields and table entries are zero.
        const GameState nuevo;
        QCOMPARE(nuevo.posFicha1, Entero16(0));
        QCOMPARE(nuevo.direccion, Entero16(0));
        QCOMPARE(nuevo.aleatorio, 0.0f);
        QCOMPARE(nuevo.coordX(1), Entero16(0));
        QCOMPARE(nuevo.destino(100), Entero16(0));
    }

    void indiceFueraDelTablero()
    {
        // 32767 is included to check that the largest 16-bit index is still rejected.
        for (int malo : {0, -1, 101, 32767})
            QVERIFY_THROWS_EXCEPTION(ErrorEjecucion, estado.coordX(malo));
        // destino yields an assignable entry, and the bounds check applies to writes as well as
        // reads.
        QVERIFY_THROWS_EXCEPTION(ErrorEjecucion, estado.destino(0) = 5);
    }

    void suma16_data()
    {
        QTest::addColumn<int>("a");
        QTest::addColumn<int>("b");
        QTest::addColumn<bool>("desborda");
        // The sum must fit in -32768..32767. 32766 + 1 gives 32767 and passes, while 32767 + 1
        // throws; -32767 - 1 gives -32768 and passes, while -32768 - 1 throws.
        QTest::newRow("step") << 97 << 1 << false;
        QTest::newRow("back") << 1 << -1 << false;
        QTest::newRow("top limit") << 32766 << 1 << false;
        QTest::newRow("past top") << 32767 << 1 << true;
        QTest::newRow("bottom limit") << -32767 << -1 << false;
        QTest::newRow("past bottom") << -32768 << -1 << true;
    }

    void suma16()
    {
        QFETCH(int, a);
        QFETCH(int, b);
        QFETCH(bool, desborda);
        if (desborda)
            QVERIFY_THROWS_EXCEPTION(ErrorEjecucion, sumar16(a, b));
        else
            QCOMPARE(int(sumar16(a, b)), a + b);
    }

    void redondeo_data()
    {
        QTest::addColumn<double>("valor");
        QTest::addColumn<int>("esperado");
        QTest::addColumn<bool>("desborda");
        // redondear16 sends exact halves to the even neighbour rather than always up.
        QTest::newRow("1.5 to even 2") << 1.5 << 2 << false;
        QTest::newRow("2.5 to even 2") << 2.5 << 2 << false;
        // The die's halves, which no float draw but 0.5 reaches exactly.
        QTest::newRow("3.5 to even 4") << 3.5 << 4 << false;
        QTest::newRow("4.5 to even 4") << 4.5 << 4 << false;
        QTest::newRow("5.5 to even 6") << 5.5 << 6 << false;
        QTest::newRow("-2.5 to even -2") << -2.5 << -2 << false;
        QTest::newRow("2.4999") << 2.4999 << 2 << false;
        QTest::newRow("32767.4") << 32767.4 << 32767 << false;
        // 32767.5 goes to the even 32768, which is out of range and throws. -32768.5 goes to the
        // even -32768, which fits.
        QTest::newRow("32767.5 rounds past the top") << 32767.5 << 0 << true;
        QTest::newRow("-32768.5 to even -32768") << -32768.5 << -32768 << false;
        QTest::newRow("-32769") << -32769.0 << 0 << true;
    }

    void redondeo()
    {
        QFETCH(double, valor);
        QFETCH(int, esperado);
        QFETCH(bool, desborda);
        if (desborda)
            QVERIFY_THROWS_EXCEPTION(ErrorEjecucion, redondear16(valor));
        else
            QCOMPARE(int(redondear16(valor)), esperado);
    }
};

// No application object is created, since nothing here uses widgets or events.
QTEST_APPLESS_MAIN(PruebaTablero)
#include "tst_tablero.moc"
