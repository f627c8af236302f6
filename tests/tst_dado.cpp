// SPDX-License-Identifier: GPL-3.0-or-later

// The die: from a single-precision draw to a roll of 1..6 and its message.

#include "apoyo/sorteo.h"
#include "game/dado.h"

#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The float next to `r` towards `hacia`.
float vecino(float r, float hacia)
{
    return std::nextafter(r, hacia);
}

constexpr int tiradasDelReparto = 1000000;
// Far above the noise of a million draws (a share of 0.2 wanders by about
// 0.0004) and far below what a wrong die would show (0.033 at least).
constexpr double tolerancia = 0.004;

using Reparto = std::array<double, 7>; // share of each roll 1..6; [0] unused

Reparto reparto(const std::vector<float> &sorteos, const std::function<int(float)> &valor)
{
    Reparto cuota{};
    for (const float r : sorteos)
        cuota[valor(r)] += 1.0 / sorteos.size();
    return cuota;
}

// The largest gap between the shares and those the game's die must show.
double desviacion(const Reparto &cuota)
{
    constexpr Reparto esperado{0, 0.1, 0.2, 0.2, 0.2, 0.2, 0.1};
    double mayor = 0;
    for (int valor = 1; valor <= 6; ++valor)
        mayor = std::max(mayor, std::abs(cuota[valor] - esperado[valor]));
    return mayor;
}

} // namespace

class PruebaDado : public QObject
{
    Q_OBJECT

private slots:
    // Around every boundary of the roll, one float on each side. Only 0.5 has
    // an exact binary form among 0.1, 0.3, 0.5, 0.7 and 0.9, so only r = 0.5
    // lands exactly on a half; the other floats fall just beside one. Rows
    // marked "single" are those that r * 5 + 1 worked out in single
    // precision would get wrong: there the sum rounds to the half itself.
    void valorDeUnSorteo_data()
    {
        QTest::addColumn<float>("r");
        QTest::addColumn<int>("valor");
        QTest::newRow("r = 0 -> 1.0") << 0.0f << 1;
        // 0.099999994 * 5 + 1 = 1.49999997 (single: 1.5 -> 2).
        QTest::newRow("just below 0.1 -> 1.49999997") << vecino(0.1f, 0.0f) << 1;
        // 0.1f is 0.10000000149: 1.5000000075.
        QTest::newRow("0.1f -> 1.5000000075") << 0.1f << 2;
        QTest::newRow("0.2f -> 2.0000000149") << 0.2f << 2;
        // 0.29999998 * 5 + 1 = 2.49999991.
        QTest::newRow("just below 0.3 -> 2.49999991") << vecino(0.3f, 0.0f) << 2;
        // 0.3f is 0.30000001192: 2.50000006 (single: 2.5 -> 2).
        QTest::newRow("0.3f -> 2.50000006") << 0.3f << 3;
        QTest::newRow("just below 0.5 -> 3.49999985") << vecino(0.5f, 0.0f) << 3;
        // Exactly 3.5: to the even 4 (truncation would give 3).
        QTest::newRow("0.5f -> exactly 3.5") << 0.5f << 4;
        // 0.7f is 0.69999998808: 4.49999994.
        QTest::newRow("0.7f -> 4.49999994") << 0.7f << 4;
        // 0.70000005 * 5 + 1 = 4.5000002 (single: 4.5 -> 4).
        QTest::newRow("just above 0.7 -> 4.5000002") << vecino(0.7f, 1.0f) << 5;
        // 0.9f is 0.89999997616: 5.49999988 (single: 5.5 -> 6).
        QTest::newRow("0.9f -> 5.49999988") << 0.9f << 5;
        QTest::newRow("just above 0.9 -> 5.5000002") << vecino(0.9f, 1.0f) << 6;
        // 1 - 2^-24, the largest draw: 5.9999997 (truncation would give 5).
        QTest::newRow("largest float below 1 -> 5.9999997") << vecino(1.0f, 0.0f) << 6;
    }

    void valorDeUnSorteo()
    {
        QFETCH(float, r);
        QFETCH(int, valor);
        QCOMPARE(int(valorDado(r)), valor);
    }

    // The draws with which tests choose a window's rolls read as those
    // rolls.
    void sorteoDeUnaTiradaElegida_data()
    {
        QTest::addColumn<int>("tirada");
        for (int tirada = 1; tirada <= 6; ++tirada)
            QTest::addRow("%d", tirada) << tirada;
    }

    void sorteoDeUnaTiradaElegida()
    {
        QFETCH(int, tirada);
        const float r = sorteoDeTirada(tirada);
        QVERIFY(r >= 0.0f && r < 1.0f);
        QCOMPARE(int(valorDado(r)), tirada);
    }

    void textoDeLaTirada_data()
    {
        QTest::addColumn<int>("valor");
        QTest::addColumn<QString>("texto");
        for (int valor = 1; valor <= 6; ++valor)
            QTest::addRow("%d", valor) << valor << QLatin1Char(' ') + QString::number(valor);
    }

    void textoDeLaTirada()
    {
        QFETCH(int, valor);
        QFETCH(QString, texto);
        QCOMPARE(textoTirada(Entero16(valor)), texto);
        // Two bytes on the line: a space and the digit.
        QCOMPARE(textoTirada(Entero16(valor)).toLatin1().size(), 2);
        // Every face is a roll for the side that receives it.
        QVERIFY(esTiradaDeDado(Entero16(valor)));
    }

    // What no die shows walks nothing when it arrives.
    void loQueNoEsUnaCara()
    {
        for (const int numero : {0, 7, -1, -6, 10, 32767, -32768})
            QVERIFY2(!esTiradaDeDado(Entero16(numero)), qPrintable(QString::number(numero)));
    }

    void losSorteosNuncaLleganA1()
    {
        // Every draw is a whole number of 2^-24 in [0, 1): the largest one
        // the source can give is 1 - 2^-24, which rolls a 6 (above).
        FuenteAleatoria fuente;
        fuente.sembrar(20240601);
        float menor = 1.0f;
        float mayor = 0.0f;
        for (int i = 0; i < 2000000; ++i) {
            const float r = fuente.sacar();
            const float enUnidades = r * float(1 << 24);
            if (!(r >= 0.0f && r < 1.0f) || enUnidades != std::floor(enUnidades))
                QFAIL(qPrintable(QStringLiteral("draw %1: %2").arg(i).arg(double(r), 0, 'g', 17)));
            menor = std::min(menor, r);
            mayor = std::max(mayor, r);
        }
        // The whole range is used.
        QVERIFY(menor < 1e-5f);
        QVERIFY(mayor > 1.0f - 1e-5f);
    }

    void laMismaSemillaDaLosMismosSorteos()
    {
        // The game seeds its source at every set-up: the seed must decide
        // the draws, or two set-ups could not differ.
        FuenteAleatoria a, b, c;
        a.sembrar(42);
        b.sembrar(42);
        c.sembrar(43);
        bool distintos = false;
        for (int i = 0; i < 100; ++i) {
            const float r = a.sacar();
            QCOMPARE(b.sacar(), r);
            distintos = distintos || c.sacar() != r;
        }
        QVERIFY(distintos);
    }

    void repartoDeLasTiradas()
    {
        FuenteAleatoria fuente;
        fuente.sembrar(7);
        std::vector<float> sorteos(tiradasDelReparto);
        for (float &r : sorteos)
            r = fuente.sacar();

        const Reparto cuota = reparto(sorteos, [](float r) { return int(valorDado(r)); });
        QVERIFY2(desviacion(cuota) < tolerancia,
                 qPrintable(QStringLiteral("shares 1..6: %1 %2 %3 %4 %5 %6")
                                .arg(cuota[1])
                                .arg(cuota[2])
                                .arg(cuota[3])
                                .arg(cuota[4])
                                .arg(cuota[5])
                                .arg(cuota[6])));

        // The tolerance is tight enough to reject a fair die of sixths and a
        // die that truncates instead of rounding, on these same draws.
        const auto sextos = [](float r) { return std::min(int(r * 6) + 1, 6); };
        const auto truncado = [](float r) { return int(double(r) * 5 + 1); };
        QVERIFY(desviacion(reparto(sorteos, sextos)) > 10 * tolerancia);
        QVERIFY(desviacion(reparto(sorteos, truncado)) > 10 * tolerancia);
    }
};

QTEST_APPLESS_MAIN(PruebaDado)
#include "tst_dado.moc"
