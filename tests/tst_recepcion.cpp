// SPDX-License-Identifier: GPL-3.0-or-later

// Reading what the other computer sends: the roll messages and the noise in
// what came, the number in a roll message, and the blanks held back until a
// roll has come whole.

#include "game/recepcion.h"

#include <QTest>

#include <limits>

class PruebaRecepcion : public QObject
{
    Q_OBJECT

private slots:
    // What one read holds: its roll messages, taken one by one, and the
    // noise, which holds no roll and is never read as one. Each read is
    // checked as the first on the line, and again right after noise.
    void separarTiradas_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<QStringList>("tiradas");
        QTest::addColumn<QString>("ruido");
        QTest::addColumn<QStringList>("tiradasTrasRuido"); // the same read, right after noise
        const QString nul(QChar(0));
        const QString ff(QChar(0xff));
        const QString del(QChar(0x7f));
        const QStringList ninguna;
        const auto fila = [](const char *nombre, const QString &texto, const QStringList &tiradas,
                             const QString &ruido) { QTest::newRow(nombre) << texto << tiradas << ruido << tiradas; };

        fila("one roll", " 5", {" 5"}, "");
        fila("one roll, other blanks", "\t\n 6", {"\t\n 6"}, "");
        fila("two rolls", " 6 2", {" 6", " 2"}, "");
        fila("three, other blanks", "\t1\n 5 3", {"\t1", "\n 5", " 3"}, "");
        fila("nothing", "", {}, "");
        fila("a number that is no roll", " 34", {}, " 34");
        fila("a 7 among rolls", " 3 7", {" 3"}, " 7");
        fila("a 0 among rolls", " 3 0", {" 3"}, " 0");
        fila("no blank before a digit", " 34 5", {" 5"}, " 34");
        fila("a sign", " -3 4", {" 4"}, " -3");
        fila("trailing blank", " 6 ", {" 6"}, " ");
        fila("NUL before a roll", nul + " 6", {" 6"}, nul);
        fila("0xFF between rolls", " 6" + ff + " 2", {" 6", " 2"}, ff);
        fila("noise between blank and digit", " " + nul + "4", {" 4"}, nul);
        fila("noise alone", nul + ff, {}, nul + ff);
        fila("noise and a number that is no roll", nul + " 34", {}, nul + " 34");
        fila("DEL after a roll", " 6" + del, {" 6"}, del);
        fila("DEL between blank and digit", " " + del + "6", {" 6"}, del);
        fila("DEL among the blanks", "\t" + del + " 1 2", {"\t 1", " 2"}, del);

        // Characters that belong to no roll, from a relay or a faulty line,
        // are left out; the rolls next to them are taken.
        fila("a letter, then a roll", "x 2", {" 2"}, "x");
        fila("a roll, then a letter", " 2x", {" 2"}, "x");
        fila("a sign before the blank", "- 2", {" 2"}, "-");
        fila("a point before the blank", ". 2", {" 2"}, ".");
        fila("a digit before the blank", "7 2", {" 2"}, "7");
        fila("a prefix before the blanks", "&H 2 3", {" 2", " 3"}, "&H");
        fila("DEL, then a roll", del + " 2", {" 2"}, del);
        fila("a roll, then CR LF", " 2\r\n", {" 2"}, "\r\n");
        fila("stray text between rolls", " 6x-. 2", {" 6", " 2"}, "x-.");
        fila("stray text and noise", "x" + nul + " 5" + ff + "?", {" 5"}, "x" + nul + ff + "?");
        fila("a number that is no roll, then a roll", " 27 3", {" 3"}, " 27");

        // Where something touches the digit, no roll can be told apart, and
        // none is made up: a fraction or an exponent is never rounded or
        // scaled into a roll.
        fila("a digit touching", " 27", {}, " 27");
        fila("a fraction that rounds to a roll", " 3.5", {}, " 3.5");
        fila("a fraction that rounds to its digit", " 2.5", {}, " 2.5");
        fila("an exponent", " 2e1", {}, " 2e1");
        fila("an exponent, capital", " 2E-1", {}, " 2E-1");
        fila("an exponent after a letter", "x 2e1", {}, "x 2e1");
        fila("a digit after a letter", "x2", {}, "x2");
        fila("a digit after a sign", "-2", {}, "-2");
        fila("a digit after a point", ".2", {}, ".2");
        fila("stray text alone", "x -", {}, "x -");

        // A digit with no blank before it, first in the read: a roll after a
        // roll or as the first thing on the line, noise right after noise.
        QTest::newRow("a bare digit") << "5" << QStringList{"5"} << "" << ninguna;
        QTest::newRow("a bare digit, then a roll") << "5 3" << QStringList{"5", " 3"} << "" << QStringList{" 3"};
        QTest::newRow("a bare digit, then a letter") << "5x" << QStringList{"5"} << "x" << ninguna;
        QTest::newRow("an exponent, bare") << "2e1" << ninguna << "2e1" << ninguna;
        QTest::newRow("a fraction, bare") << "2.5" << ninguna << "2.5" << ninguna;
        QTest::newRow("line noise before a bare digit") << nul + "5" << ninguna << nul + "5" << ninguna;
    }

    void separarTiradas()
    {
        QFETCH(QString, texto);
        QFETCH(QStringList, tiradas);
        QFETCH(QString, ruido);
        QFETCH(QStringList, tiradasTrasRuido);
        LecturaLinea alComienzo;
        const TextoRecibido leido = ::separarTiradas(alComienzo, texto);
        QCOMPARE(leido.tiradas, tiradas);
        QCOMPARE(leido.ruido, ruido);
        LecturaLinea trasRuido{true};
        QCOMPARE(::separarTiradas(trasRuido, texto).tiradas, tiradasTrasRuido);
    }

    // Read after read, as the receive handler reads them (blanks at the
    // end held for the next read): the rolls taken from each read. The
    // rows of a relay that changed a roll of 2, byte by byte or in one
    // write, come first.
    void tiradasLecturaALectura_data()
    {
        QTest::addColumn<QStringList>("lecturas");
        QTest::addColumn<QStringList>("tomadas"); // the digits of each read's rolls
        const auto deUnoEnUno = [](const QString &texto) {
            QStringList lecturas;
            for (QChar c : texto)
                lecturas << QString(c);
            return lecturas;
        };

        QTest::newRow(" 2.5 byte by byte") << deUnoEnUno(" 2.5") << QStringList{"", "2", "", ""};
        QTest::newRow("2e1 byte by byte") << deUnoEnUno("2e1") << QStringList{"2", "", ""};
        QTest::newRow(" 27 byte by byte") << deUnoEnUno(" 27") << QStringList{"", "2", ""};
        QTest::newRow(" 2 3 byte by byte") << deUnoEnUno(" 2 3") << QStringList{"", "2", "", "3"};
        QTest::newRow("x 2 byte by byte") << deUnoEnUno("x 2") << QStringList{"", "", "2"};
        QTest::newRow("2e1 in one write") << QStringList{"2e1"} << QStringList{""};
        QTest::newRow(" 3.5 in one write") << QStringList{" 3.5"} << QStringList{""};

        // A roll whose blank and digit came apart is one roll; a digit
        // after a roll is a roll; a digit right after noise is noise, until
        // a blank or a roll comes.
        QTest::newRow("a roll split in two") << QStringList{" ", "5"} << QStringList{"", "5"};
        QTest::newRow("a digit after a roll") << QStringList{" 2", "3"} << QStringList{"2", "3"};
        QTest::newRow("a digit after noise") << QStringList{" 2x", "3"} << QStringList{"2", ""};
        QTest::newRow("a blank after noise") << QStringList{"x", " ", "3"} << QStringList{"", "", "3"};
        QTest::newRow("noise, then a roll, then a digit") << QStringList{"x", " 4", "5"} << QStringList{"", "4", "5"};
        QTest::newRow("a point held across reads")
            << QStringList{" 3", ".", "5", " 1"} << QStringList{"3", "", "", "1"};
        QTest::newRow("nothing received keeps the state") << QStringList{"x", "", "4"} << QStringList{"", "", ""};
        QTest::newRow("a read of blanks keeps the state") << QStringList{"-", "  "} << QStringList{"", ""};
    }

    void tiradasLecturaALectura()
    {
        QFETCH(QStringList, lecturas);
        QFETCH(QStringList, tomadas);
        QString retenidos;
        LecturaLinea linea;
        QStringList tomadasAhora;
        for (const QString &leido : lecturas) {
            const TextoRecibido recibido = ::separarTiradas(linea, textoCompleto(retenidos, leido));
            QString cifras;
            for (const QString &tirada : recibido.tiradas)
                cifras += tirada.right(1);
            tomadasAhora << cifras;
        }
        QCOMPARE(tomadasAhora, tomadas);
    }

    void numeroDeUnTexto_data()
    {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<double>("valor"); // what valorDeTexto reads
        QTest::addColumn<int>("numero");   // what numeroRecibido makes of it

        const double infinito = std::numeric_limits<double>::infinity();
        const QChar nul(0);

        QTest::newRow("a roll") << " 5" << 5.0 << 5;
        QTest::newRow("two rolls read together") << " 3 4" << 34.0 << 34;
        QTest::newRow("nothing") << "" << 0.0 << 0;
        QTest::newRow("a lone space") << " " << 0.0 << 0;
        QTest::newRow("not a number") << "x" << 0.0 << 0;
        QTest::newRow("digits after a letter") << "x5" << 0.0 << 0;
        QTest::newRow("tab and line feed are blanks") << "\t3\n4\n" << 34.0 << 34;
        QTest::newRow("carriage return is no blank") << "\r5" << 0.0 << 0;

        // Halfway values go to the even integer. The game reads numbers only
        // from roll messages (separarTiradas): " 2.5" and " 3.5" reach no
        // roll, whatever they would read as.
        QTest::newRow("2.5 to even") << " 2.5" << 2.5 << 2;
        QTest::newRow("3.5 to even") << " 3.5" << 3.5 << 4;
        QTest::newRow("0.5 to even") << "0.5" << 0.5 << 0;
        QTest::newRow("2.6 up") << "2.6" << 2.6 << 3;
        QTest::newRow("leading dot") << ".6" << 0.6 << 1;
        QTest::newRow("trailing dot") << "5." << 5.0 << 5;
        QTest::newRow("a dot alone") << "." << 0.0 << 0;
        QTest::newRow("second dot ends it") << "1.5.5" << 1.5 << 2;

        QTest::newRow("minus") << "-3" << -3.0 << -3;
        QTest::newRow("plus") << "+4" << 4.0 << 4;
        QTest::newRow("blank after the sign") << "- 3" << -3.0 << -3;
        QTest::newRow("sign alone") << "-" << 0.0 << 0;
        QTest::newRow("two signs") << "--3" << 0.0 << 0;
        QTest::newRow("sign after digits ends it") << "3-4" << 3.0 << 3;

        QTest::newRow("exponent") << "1E1" << 10.0 << 10;
        QTest::newRow("small exponent") << "2e-1" << 0.2 << 0;
        QTest::newRow("exponent with plus") << "2e+1" << 20.0 << 20;
        QTest::newRow("exponent without digits") << "5e" << 5.0 << 5;
        QTest::newRow("exponent sign without digits") << "5e-" << 5.0 << 5;
        QTest::newRow("exponent and garbage") << "1e1x" << 10.0 << 10;
        QTest::newRow("D is no exponent") << "1D1" << 1.0 << 1;
        QTest::newRow("exponent alone") << "e5" << 0.0 << 0;

        QTest::newRow("hexadecimal") << "&H1F" << 31.0 << 31;
        QTest::newRow("hexadecimal, lower case") << "&h1f" << 31.0 << 31;
        QTest::newRow("octal") << "&O17" << 15.0 << 15;
        QTest::newRow("octal, lower case") << "&o7" << 7.0 << 7;
        QTest::newRow("octal ends at 8") << "&O18" << 1.0 << 1;
        QTest::newRow("blanks inside hexadecimal") << " & H 1 F" << 31.0 << 31;
        QTest::newRow("prefix without digits") << "&h" << 0.0 << 0;
        QTest::newRow("prefix and no hex digits") << "&HZZ" << 0.0 << 0;
        QTest::newRow("ampersand alone") << "&" << 0.0 << 0;
        QTest::newRow("other prefix") << "&B1" << 0.0 << 0;
        QTest::newRow("no sign on hexadecimal") << "-&H1F" << 0.0 << 0;
        QTest::newRow("largest hexadecimal") << "&H7FFF" << 32767.0 << 32767;
        QTest::newRow("hexadecimal unsigned, beyond range") << "&HFFFF" << 65535.0 << 0;

        // The edges of the 16-bit range: anything beyond reads as 0.
        QTest::newRow("largest") << "32767" << 32767.0 << 32767;
        QTest::newRow("rounds beyond the largest") << "32767.5" << 32767.5 << 0;
        QTest::newRow("one beyond the largest") << "32768" << 32768.0 << 0;
        QTest::newRow("smallest") << "-32768" << -32768.0 << -32768;
        QTest::newRow("rounds to the smallest") << "-32768.5" << -32768.5 << -32768;
        QTest::newRow("one beyond the smallest") << "-32769" << -32769.0 << 0;
        QTest::newRow("five digits") << "99999" << 99999.0 << 0;
        QTest::newRow("beyond a double") << "1e400" << infinito << 0;
        QTest::newRow("beyond a double, negative") << "-1e400" << -infinito << 0;
        QTest::newRow("a long run of digits") << QString(400, QLatin1Char('9')) << infinito << 0;

        // Anything that is not part of a number ends it.
        QTest::newRow("NUL ends it") << QString(QStringLiteral(" 4") + nul + QStringLiteral("7")) << 4.0 << 4;
        QTest::newRow("NUL first") << QString(nul + QStringLiteral("4")) << 0.0 << 0;
        QTest::newRow("Latin-1 letter ends it")
            << QString(QStringLiteral(" 4") + QChar(0xff) + QStringLiteral("7")) << 4.0 << 4;
        QTest::newRow("superscript two is no digit") << QString(QStringLiteral(" 4") + QChar(0xb2)) << 4.0 << 4;
        QTest::newRow("Arabic-Indic digit is no digit") << QString(QChar(0x0665)) << 0.0 << 0;
    }

    void numeroDeUnTexto()
    {
        QFETCH(QString, texto);
        QFETCH(double, valor);
        QFETCH(int, numero);
        QCOMPARE(valorDeTexto(texto), valor);
        QCOMPARE(numeroRecibido(texto), Entero16(numero));
    }

    // What the receive handler takes as received text, read after read.
    void textoCompletoRetieneLosBlancosFinales_data()
    {
        QTest::addColumn<QStringList>("lecturas");
        QTest::addColumn<QStringList>("textos");

        QTest::newRow("a roll split in two") << QStringList{" ", "5"} << QStringList{"", " 5"};
        QTest::newRow("a roll whole") << QStringList{" 5"} << QStringList{" 5"};
        QTest::newRow("two rolls read together") << QStringList{" 3 4"} << QStringList{" 3 4"};
        QTest::newRow("two rolls, split after the first blank") << QStringList{" 3 ", "4"} << QStringList{" 3", " 4"};
        QTest::newRow("the second roll split from its blank") << QStringList{" 3 ", " 4"} << QStringList{" 3", "  4"};
        QTest::newRow("rolls one after another") << QStringList{" 5", " 3"} << QStringList{" 5", " 3"};
        QTest::newRow("send-complete with nothing held") << QStringList{"", ""} << QStringList{"", ""};
        // An event with nothing received while a blank is held stays an
        // event with nothing received; the blank waits on.
        QTest::newRow("send-complete while a blank is held") << QStringList{" ", "", "5"} << QStringList{"", "", " 5"};
        QTest::newRow("one byte at a time") << QStringList{" ", "3", " ", "4"} << QStringList{"", " 3", "", " 4"};
        QTest::newRow("every blank is held") << QStringList{"\t", "\n", " ", "6"} << QStringList{"", "", "", "\t\n 6"};
        QTest::newRow("text that is not a number") << QStringList{"x ", "y"} << QStringList{"x", " y"};
        QTest::newRow("blanks inside are not held") << QStringList{" 1 2"} << QStringList{" 1 2"};
        QTest::newRow("carriage return is not held") << QStringList{"\r"} << QStringList{"\r"};
    }

    void textoCompletoRetieneLosBlancosFinales()
    {
        QFETCH(QStringList, lecturas);
        QFETCH(QStringList, textos);
        QString retenidos;
        QStringList tomados;
        for (const QString &leido : lecturas)
            tomados << textoCompleto(retenidos, leido);
        QCOMPARE(tomados, textos);
    }

    void unaRiadaDeBlancosNoCreceSinFin()
    {
        QString retenidos;
        for (int lectura = 0; lectura < 10000; ++lectura) {
            QCOMPARE(textoCompleto(retenidos, QStringLiteral("  ")), QString());
            QVERIFY2(retenidos.size() <= 64, qPrintable(QString::number(retenidos.size())));
        }
        QCOMPARE(textoCompleto(retenidos, QString(100000, QLatin1Char(' '))), QString());
        QVERIFY(retenidos.size() <= 64);

        // The roll that follows still reads whole.
        const QString texto = textoCompleto(retenidos, QStringLiteral("5"));
        QVERIFY(texto.endsWith(QStringLiteral(" 5")));
        QCOMPARE(numeroRecibido(texto), Entero16(5));
        QCOMPARE(retenidos, QString());
    }
};

QTEST_APPLESS_MAIN(PruebaRecepcion)
#include "tst_recepcion.moc"
