// SPDX-License-Identifier: GPL-3.0-or-later

// The "Ayuda" menu: the instructions and About texts, blank by blank, and
// the boxes that show them, which must leave the game as it was.
//
// The expected lines are written out here on their own, not taken from the
// code that builds the texts, so that a slip in either shows up.

#include "apoyo/cajas.h"
#include "apoyo/foto.h"
#include "apoyo/jugadas.h"
#include "ui/textosayuda.h"

#include <QTest>

namespace {

const QString saltoDeLinea = QStringLiteral("\r\n");

QString blancos(int cuantos)
{
    return QString(cuantos, QLatin1Char(' '));
}

QStringList instruccionesEsperadas()
{
    return {
        QStringLiteral(" Instrucciones de Juego: "),
        blancos(53),
        QStringLiteral("El área de juego consta de un tablero de cien casillas un dado y dos fichas "),
        blancos(53),
        QStringLiteral("  Para mover una ficha, haga clic en el botón TIRAR "),
        QStringLiteral(" * La ficha # 1 se moverá tantas casillas según el número indicado por el dado"),
        QStringLiteral(" * Se repetirá la misma secuencia de pasos para la ficha # 2 "),
        blancos(53),
        QStringLiteral(" Y así sucesivamente hasta llegar a la última casilla"),
        blancos(53),
        QStringLiteral(" Si la ficha cae en una casilla con escalera "),
        QStringLiteral("   - La ficha ascenderá hasta el final de la escalera "),
        blancos(53),
        QStringLiteral(" Si la ficha cae en una casilla con serpiente  "),
        QStringLiteral("   - La ficha descenderá hasta el extremo contrario de la serpiente  "),
        blancos(53),
        QStringLiteral(" !!!! El jugador que llegue primero a la casilla final será el GANADOR ¡¡¡"),
    };
}

QStringList acercaDeEsperado()
{
    return {
        QStringLiteral("Este juego fue diseñado  por :   "),
        blancos(43),
        QStringLiteral(" * El equipo de diseño del juego"),
        QStringLiteral(" * El equipo de programación"),
        QStringLiteral(" * El equipo de dibujo del tablero"),
        QStringLiteral(" * El equipo de pruebas"),
        QStringLiteral(" * Los jugadores que lo probaron por cable serie"),
        blancos(39),
        blancos(33) + QStringLiteral("VERANO DEL 2003") + blancos(3),
    };
}

int blancosDelante(const QString &linea)
{
    int n = 0;
    while (n < linea.size() && linea[n] == QLatin1Char(' '))
        ++n;
    return n;
}

int blancosDetras(const QString &linea)
{
    int n = 0;
    while (n < linea.size() && linea[linea.size() - 1 - n] == QLatin1Char(' '))
        ++n;
    return n;
}

QAction *elementoDeMenu(const frmSerpientes &w, const QString &cual)
{
    return cual == QLatin1String("instrucciones") ? w.mnu_Ayuda_Instrucciones : w.mnu_Ayuda_Acercade;
}

} // namespace

class PruebaAyuda : public QObject
{
    Q_OBJECT

private slots:
    void textos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("lineas");
        QTest::addColumn<int>("largo");
        QTest::newRow("instrucciones") << textoInstrucciones() << instruccionesEsperadas() << 984;
        // 33 + 43 + 32 + 28 + 34 + 23 + 48 + 39 + 51 characters in the
        // lines, and 8 line breaks of two.
        QTest::newRow("acerca de") << textoAcercaDe() << acercaDeEsperado() << 347;
    }

    // The whole text, line by line, and nothing between the lines but
    // carriage return and line feed.
    void textos()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, lineas);
        QFETCH(int, largo);

        QCOMPARE(texto.size(), largo);
        const QStringList partes = texto.split(saltoDeLinea);
        QCOMPARE(partes.size(), lineas.size());
        for (int i = 0; i < lineas.size(); ++i)
            QVERIFY2(
                partes[i] == lineas[i],
                qPrintable(QStringLiteral("line %1: \"%2\" instead of \"%3\"").arg(i + 1).arg(partes[i], lineas[i])));

        // Every CR is followed by LF and every LF preceded by CR.
        QCOMPARE(texto.count(QLatin1Char('\r')), lineas.size() - 1);
        QCOMPARE(texto.count(QLatin1Char('\n')), lineas.size() - 1);
        QCOMPARE(texto.count(saltoDeLinea), lineas.size() - 1);
        QVERIFY(!texto.startsWith(saltoDeLinea));
        QVERIFY(!texto.endsWith(saltoDeLinea));
        QCOMPARE(partes.first(), lineas.first());
        QCOMPARE(partes.last(), lineas.last());
    }

    void lineasConBlancos_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<int>("linea");
        QTest::addColumn<int>("largo");
        QTest::addColumn<int>("delante");
        QTest::addColumn<int>("detras");
        const QString instrucciones = textoInstrucciones();
        for (int linea : {2, 4, 8, 10, 13, 16})
            QTest::addRow("instructions %d, blank", linea) << instrucciones << linea << 53 << 53 << 53;
        QTest::newRow("instructions 1") << instrucciones << 1 << 25 << 1 << 1;
        QTest::newRow("instructions 3, two pieces") << instrucciones << 3 << 76 << 0 << 1;
        QTest::newRow("instructions 5") << instrucciones << 5 << 52 << 2 << 1;
        QTest::newRow("instructions 6") << instrucciones << 6 << 78 << 1 << 0;
        QTest::newRow("instructions 7") << instrucciones << 7 << 61 << 1 << 1;
        QTest::newRow("instructions 9") << instrucciones << 9 << 53 << 1 << 0;
        QTest::newRow("instructions 12") << instrucciones << 12 << 54 << 3 << 1;
        QTest::newRow("instructions 14") << instrucciones << 14 << 47 << 1 << 2;
        QTest::newRow("instructions 15") << instrucciones << 15 << 69 << 3 << 2;
        QTest::newRow("instructions 17") << instrucciones << 17 << 74 << 1 << 0;
        const QString acercaDe = textoAcercaDe();
        QTest::newRow("about 1") << acercaDe << 1 << 33 << 0 << 3;
        QTest::newRow("about 2, blank") << acercaDe << 2 << 43 << 43 << 43;
        QTest::newRow("about 8, blank") << acercaDe << 8 << 39 << 39 << 39;
        QTest::newRow("about 9") << acercaDe << 9 << 51 << 33 << 3;
    }

    // The blanks by count, apart from the literal lines above.
    void lineasConBlancos()
    {
        QFETCH(QString, texto);
        QFETCH(int, linea);
        QFETCH(int, largo);
        QFETCH(int, delante);
        QFETCH(int, detras);
        const QString esta = texto.split(saltoDeLinea).value(linea - 1);
        QCOMPARE(esta.size(), largo);
        QCOMPARE(blancosDelante(esta), delante);
        QCOMPARE(blancosDetras(esta), detras);
    }

    void detallesDeLasLineas()
    {
        const QStringList instrucciones = textoInstrucciones().split(saltoDeLinea);
        // Line 3 runs on from "casillas " into "un dado" with no break.
        QVERIFY(instrucciones[2].contains(QStringLiteral("cien casillas un dado y dos fichas ")));
        QVERIFY(instrucciones[2].endsWith(QStringLiteral("fichas ")));
        QVERIFY(instrucciones[16].endsWith(QStringLiteral("GANADOR ¡¡¡")));

        const QStringList acercaDe = textoAcercaDe().split(saltoDeLinea);
        QVERIFY(acercaDe[0].contains(QStringLiteral("diseñado  por :")));
        QVERIFY(!acercaDe[0].contains(QStringLiteral("   por")));
        // Five credit lines, each " * " and a name.
        for (int i = 2; i <= 6; ++i) {
            QVERIFY2(acercaDe[i].startsWith(QStringLiteral(" * ")), qPrintable(acercaDe[i]));
            QVERIFY2(acercaDe[i].size() > 3 && acercaDe[i][3] != QLatin1Char(' '), qPrintable(acercaDe[i]));
        }
        QCOMPARE(acercaDe[8].trimmed(), QStringLiteral("VERANO DEL 2003"));
    }

    void acentos_data()
    {
        // Code points written as escapes, so that these rows hold whatever
        // the compiler thinks of the source's encoding.
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QChar>("letra");
        QTest::addColumn<int>("veces");
        const QString instrucciones = textoInstrucciones();
        QTest::newRow("instructions a acute") << instrucciones << QChar(0x00E1) << 6;
        QTest::newRow("instructions i acute") << instrucciones << QChar(0x00ED) << 1;
        QTest::newRow("instructions o acute") << instrucciones << QChar(0x00F3) << 1;
        QTest::newRow("instructions u acute") << instrucciones << QChar(0x00FA) << 3;
        QTest::newRow("instructions inverted !") << instrucciones << QChar(0x00A1) << 3;
        const QString acercaDe = textoAcercaDe();
        QTest::newRow("about n tilde") << acercaDe << QChar(0x00F1) << 2;
        QTest::newRow("about o acute") << acercaDe << QChar(0x00F3) << 1;
        // The lead byte of a two-byte UTF-8 sequence read as Latin-1.
        QTest::newRow("instructions, no mangled UTF-8") << instrucciones << QChar(0x00C3) << 0;
        QTest::newRow("about, no mangled UTF-8") << acercaDe << QChar(0x00C2) << 0;
    }

    void acentos()
    {
        QFETCH(QString, texto);
        QFETCH(QChar, letra);
        QFETCH(int, veces);
        QCOMPARE(texto.count(letra), veces);
    }

    void laUltimaLineaTerminaEnExclamaciones()
    {
        const QString texto = textoInstrucciones();
        const QString fin(3, QChar(0x00A1));
        QVERIFY(texto.endsWith(fin));
        QCOMPARE(texto.indexOf(fin), texto.size() - 3);
    }

    void cadaMenuMuestraSuCaja_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QStringList>("lineas");
        // clang-format off
        QTest::newRow("Instrucciones") << "instrucciones" << "INSTRUCCIONES" << instruccionesEsperadas();
        QTest::newRow("A cerca de...") << "acerca de" << "ACERCA DE..." << acercaDeEsperado();
        // clang-format on
    }

    // In the middle of a game: the box shows the text and leaves every field,
    // caption, button and timer as it found them.
    void cadaMenuMuestraSuCaja()
    {
        QFETCH(QString, menu);
        QFETCH(QString, titulo);
        QFETCH(QStringList, lineas);
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        // The other side started and moved token 2 by 2, to 99; this side's
        // 4 is two steps under way, on 99 too.
        QVERIFY(decidirQuienEmpieza(lado, pty, false));
        QVERIFY(recibir(lado, pty, " 2"));
        w.Timer2.disparar();
        w.Timer2.disparar();
        QVERIFY(tirar(lado, pty, w.cmdTirar1, 4));
        w.Timer1.disparar();
        w.Timer1.disparar();
        QCOMPARE(w.posFicha1, Entero16(99));
        QVERIFY(w.Timer1.Enabled());
        const QStringList antes = fotoDe(w);

        RespondedorCajas jugador({QMessageBox::Ok});
        elementoDeMenu(w, menu)->trigger();

        QCOMPARE(jugador.vistas.size(), 1);
        QCOMPARE(jugador.sinRespuesta, 0);
        const CajaVista &caja = jugador.vistas[0];
        QCOMPARE(caja.titulo, titulo);
        QCOMPARE(caja.icono, QMessageBox::Information);
        QCOMPARE(caja.botones, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(caja.texto, lineas.join(saltoDeLinea));
        QCOMPARE(fotoDe(w), antes);
        QVERIFY(!w.terminado());
        QCOMPARE(pty.leer(), QByteArray()); // nothing told to the other side
    }

    void unPasoEsperaALaCaja_data()
    {
        QTest::addColumn<QString>("menu");
        QTest::newRow("Instrucciones") << "instrucciones";
        QTest::newRow("A cerca de...") << "acerca de";
    }

    // Token 2 is walking a move of 4 from square 97 when the box opens: the
    // ticks that come meanwhile move nothing; once the box is answered they
    // count as one step, and the walk goes on to its landing.
    void unPasoEsperaALaCaja()
    {
        QFETCH(QString, menu);
        Pseudoterminal pty;
        Lado lado(pty.dispositivo());
        frmSerpientes &w = *lado.w;
        QVERIFY(decidirQuienEmpieza(lado, pty, false));
        QVERIFY(recibir(lado, pty, " 4"));
        w.Timer2.disparar();
        QCOMPARE(w.posFicha2, Entero16(98));

        RespondedorCajas jugador({QMessageBox::Ok});
        QStringList mientras;
        QStringList alAbrir;
        jugador.mientrasAbierta = [&](const CajaVista &) {
            alAbrir = fotoDe(w);
            for (int tick = 0; tick < 3; ++tick)
                w.Timer2.disparar();
            mientras = fotoDe(w);
        };
        elementoDeMenu(w, menu)->trigger();

        QCOMPARE(jugador.vistas.size(), 1);
        QVERIFY(!alAbrir.isEmpty());
        QCOMPARE(mientras, alAbrir);
        QCOMPARE(w.posFicha2, Entero16(99));
        QCOMPARE(w.cmdFicha2->Left(), w.coordX(99));
        QCOMPARE(w.cmdFicha2->Top(), w.coordY(99));
        QVERIFY(w.Timer2.Enabled());

        // 100, then back to 99 and the landing, which hands over the die.
        w.Timer2.disparar();
        QCOMPARE(w.posFicha2, Entero16(100));
        w.Timer2.disparar();
        QCOMPARE(w.posFicha2, Entero16(99));
        QVERIFY(!w.Timer2.Enabled());
        QCOMPARE(w.direccion, Entero16(1));
        QVERIFY(w.cmdTirar1->isEnabled() && w.cmdTirar1->Visible());
        QCOMPARE(jugador.vistas.size(), 1);
    }
};

QTEST_MAIN(PruebaAyuda)
#include "tst_ayuda.moc"
