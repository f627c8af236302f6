// SPDX-License-Identifier: GPL-3.0-or-later

// The invitation and answer codes that the players send each other by chat:
// what they carry comes back whole, what a chat does to them is undone, and
// each way a code goes wrong is told for what it is.

#include "link/codigoice.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QTest>

#include <functional>

Q_DECLARE_METATYPE(FalloCodigo)

namespace {

constexpr qint64 ahora = 1'780'000'000; // seconds since 1970, in 2026

CandidatoIce candidato(CandidatoIce::Tipo tipo, const char *direccion, quint16 puerto, quint32 prioridad,
                       const char *fundamento)
{
    CandidatoIce uno;
    uno.tipo = tipo;
    uno.direccion = QHostAddress(QString::fromLatin1(direccion));
    uno.puerto = puerto;
    uno.prioridad = prioridad;
    uno.fundamento = fundamento;
    return uno;
}

// What a computer at home behind a router finds: its own addresses, IPv4
// and IPv6, and the one its router shows.
DescripcionIce descripcionDeCasa()
{
    DescripcionIce ice = credencialesNuevas();
    ice.candidatos = {
        candidato(CandidatoIce::Tipo::Anfitrion, "192.168.1.20", 50123, 2130706431, "1"),
        candidato(CandidatoIce::Tipo::Anfitrion, "2001:db8::20", 50124, 2130706175, "2"),
        candidato(CandidatoIce::Tipo::Reflejado, "203.0.113.7", 61000, 1694498815, "3"),
        candidato(CandidatoIce::Tipo::Retransmitido, "198.51.100.1", 49999, 16777215, "4"),
    };
    return ice;
}

const CodigoIce &invitacion()
{
    static const CodigoIce una = invitacionNueva(descripcionDeCasa(), ahora);
    return una;
}

const CodigoIce &respuesta()
{
    static const CodigoIce una = respuestaA(invitacion(), descripcionDeCasa());
    return una;
}

// The same bytes with one of the code's characters changed for another of
// its alphabet.
QString conUnaLetraCambiada(QString texto, qsizetype donde)
{
    texto[donde] = texto[donde] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    return texto;
}

// The invitation's bytes with `cambio` made to them, under a checksum made
// anew: a code whose checksum holds, as another program would write it.
QString rehecho(const std::function<void(QByteArray &)> &cambio)
{
    QByteArray bytes = *bytesBase32(escribirCodigo(invitacion()));
    bytes.chop(4);
    cambio(bytes);
    return textoBase32(bytes + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).left(4));
}

} // namespace

class PruebaCodigoIce : public QObject
{
    Q_OBJECT

private slots:
    void vaYVuelveEntero_data();
    void vaYVuelveEntero();
    void credencialesNuevasDistintas();
    void loQueHaceUnChat_data();
    void loQueHaceUnChat();
    void cadaFalloSuRazon_data();
    void cadaFalloSuRazon();
    void cadaLetraMalCopiadaSeNota();
};

void PruebaCodigoIce::vaYVuelveEntero_data()
{
    QTest::addColumn<CodigoIce>("codigo");
    QTest::newRow("invitación") << invitacion();
    QTest::newRow("respuesta") << respuesta();
    CodigoIce sinCandidatos = invitacion();
    sinCandidatos.ice.candidatos.clear();
    QTest::newRow("sin candidatos") << sinCandidatos;
}

// What goes in comes out: credentials, every candidate of either family and
// kind, the invitation's id and expiry. The text is one word of the code's
// alphabet, short enough for a chat.
void PruebaCodigoIce::vaYVuelveEntero()
{
    QFETCH(CodigoIce, codigo);
    const QString texto = escribirCodigo(codigo);
    QVERIFY2(QRegularExpression(QStringLiteral("^[0-9A-HJKMNP-TV-Z]+$")).match(texto).hasMatch(), qPrintable(texto));
    QVERIFY2(texto.size() < 240, qPrintable(QString::number(texto.size())));
    const LecturaCodigo leido = codigo.tipo == CodigoIce::Tipo::Invitacion ? leerInvitacion(texto, ahora)
                                                                           : leerRespuesta(texto, invitacion(), ahora);
    QVERIFY(leido.codigo);
    QCOMPARE(*leido.codigo, codigo);
}

// Every invitation has credentials and an id of its own, of ICE's
// characters and lengths: a computer that saw another code cannot answer
// this one.
void PruebaCodigoIce::credencialesNuevasDistintas()
{
    const DescripcionIce una = credencialesNuevas(), otra = credencialesNuevas();
    QCOMPARE(una.usuario.size(), 4);
    QCOMPARE(una.clave.size(), 22);
    QVERIFY(una.usuario != otra.usuario);
    QVERIFY(una.clave != otra.clave);
    const QRegularExpression caracteresIce(QStringLiteral("^[A-Za-z0-9+/]+$"));
    QVERIFY(caracteresIce.match(QString::fromLatin1(una.clave)).hasMatch());
    QVERIFY(idInvitacionNueva() != idInvitacionNueva());
    QVERIFY(idInvitacionNueva() < (quint64(1) << 48));
}

void PruebaCodigoIce::loQueHaceUnChat_data()
{
    QTest::addColumn<std::function<QString(const QString &)>>("chat");
    QTest::newRow("tal cual") << std::function<QString(const QString &)>([](const QString &t) { return t; });
    QTest::newRow("en minúsculas") << std::function<QString(const QString &)>(
        [](const QString &t) { return t.toLower(); });
    QTest::newRow("la primera en mayúscula, el resto en minúsculas")
        << std::function<QString(const QString &)>([](const QString &t) { return t.left(1) + t.mid(1).toLower(); });
    QTest::newRow("partido en líneas, con espacios alrededor")
        << std::function<QString(const QString &)>([](const QString &t) {
               QString partido = QStringLiteral("  \n");
               for (qsizetype i = 0; i < t.size(); i += 40)
                   partido += t.mid(i, 40) + QStringLiteral("\r\n");
               return partido + QStringLiteral("\t ");
           });
    QTest::newRow("en grupos con guiones") << std::function<QString(const QString &)>([](const QString &t) {
        QString grupos;
        for (qsizetype i = 0; i < t.size(); i += 5)
            grupos += (i ? QStringLiteral("-") : QString()) + t.mid(i, 5);
        return grupos;
    });
    QTest::newRow("ceros y unos leídos como letras") << std::function<QString(const QString &)>([](const QString &t) {
        QString parecido = t;
        parecido.replace(QLatin1Char('0'), QLatin1Char('O')).replace(QLatin1Char('1'), QLatin1Char('l'));
        return parecido;
    });
    QTest::newRow("pegado dos veces") << std::function<QString(const QString &)>(
        [](const QString &t) { return t + QLatin1Char('\n') + t; });
}

// What a chat or a player does to a code on its way: it still reads.
void PruebaCodigoIce::loQueHaceUnChat()
{
    QFETCH(std::function<QString(const QString &)>, chat);
    const LecturaCodigo leido = leerInvitacion(chat(escribirCodigo(invitacion())), ahora);
    QVERIFY(leido.codigo);
    QCOMPARE(*leido.codigo, invitacion());
}

void PruebaCodigoIce::cadaFalloSuRazon_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("esperaRespuesta"); // read as the answer to invitacion()
    QTest::addColumn<qint64>("cuando");
    QTest::addColumn<FalloCodigo>("fallo");
    QTest::addColumn<QString>("dice");

    const QString inv = escribirCodigo(invitacion());
    const QString resp = escribirCodigo(respuesta());
    const auto fila = [&](const char *nombre, const QString &texto, bool esperaRespuesta, qint64 cuando,
                          FalloCodigo fallo, const char *dice) {
        QTest::newRow(nombre) << texto << esperaRespuesta << cuando << fallo << QString::fromUtf8(dice);
    };

    fila("vacío", QString(), false, ahora, FalloCodigo::Incompleto, "incompleto");
    fila("cortado por la mitad", inv.left(inv.size() / 2), false, ahora, FalloCodigo::Incompleto, "incompleto");
    fila("sin su último carácter", inv.chopped(1), false, ahora, FalloCodigo::Incompleto, "incompleto");
    fila("una letra cambiada", conUnaLetraCambiada(inv, 30), false, ahora, FalloCodigo::MalCopiado, "mal copiado");
    fila("un carácter que no tiene ningún código", inv.left(10) + QStringLiteral("U") + inv.mid(11), false, ahora,
         FalloCodigo::MalCopiado, "mal copiado");
    fila("comillas tipográficas alrededor", QStringLiteral("“%1”").arg(inv), false, ahora, FalloCodigo::MalCopiado,
         "mal copiado");
    fila("un carácter de más al final", inv + QStringLiteral("7"), false, ahora, FalloCodigo::MalCopiado,
         "mal copiado");
    fila("texto de otra cosa", QStringLiteral("hola, ¿jugamos?"), false, ahora, FalloCodigo::MalCopiado, "mal copiado");
    fila("de otra versión", rehecho([](QByteArray &b) { b[0] = 2; }), false, ahora, FalloCodigo::OtraVersion,
         "otra versión");
    fila("de otra versión y más larga", rehecho([](QByteArray &b) {
             b[0] = 2;
             b += "lo que traiga esa versión";
             b[3] = char(b.size());
         }),
         false, ahora, FalloCodigo::OtraVersion, "otra versión");
    fila("la suma bien, un tipo de código que no existe", rehecho([](QByteArray &b) { b[1] = 7; }), false, ahora,
         FalloCodigo::Invalido, "no es válido");
    fila("la suma bien, un candidato sin puerto", rehecho([](QByteArray &b) {
             const qsizetype puerto = b.size() - 2 - 4 - 2; // the last candidate: port, priority, foundation "4"
             b[puerto] = b[puerto + 1] = 0;
         }),
         false, ahora, FalloCodigo::Invalido, "no es válido");
    fila("la respuesta donde va la invitación", resp, false, ahora, FalloCodigo::NoEsInvitacion, "respuesta");
    fila("la invitación propia donde va la respuesta", inv, true, ahora, FalloCodigo::NoEsRespuesta,
         "no la invitación de este equipo");
    fila("invitación caducada", inv, false, invitacion().caduca + 1, FalloCodigo::Caducada, "caducado");
    fila("respuesta tras caducar la invitación", resp, true, invitacion().caduca + 1, FalloCodigo::Caducada,
         "caducado");
    fila("invitación en su último segundo", inv, false, invitacion().caduca, FalloCodigo::Invalido, "");
    fila("respuesta a otra invitación",
         escribirCodigo(respuestaA(invitacionNueva(descripcionDeCasa(), ahora), descripcionDeCasa())), true, ahora,
         FalloCodigo::OtraInvitacion, "otra invitación");
}

// Every way a code goes wrong has its own reason, in words that say what to
// do; a good code in its last second still reads (an empty "dice").
void PruebaCodigoIce::cadaFalloSuRazon()
{
    QFETCH(QString, texto);
    QFETCH(bool, esperaRespuesta);
    QFETCH(qint64, cuando);
    QFETCH(FalloCodigo, fallo);
    QFETCH(QString, dice);
    const LecturaCodigo leido
        = esperaRespuesta ? leerRespuesta(texto, invitacion(), cuando) : leerInvitacion(texto, cuando);
    if (dice.isEmpty()) {
        QVERIFY(leido.codigo);
        return;
    }
    QVERIFY(!leido.codigo);
    QCOMPARE(leido.fallo, fallo);
    QVERIFY2(textoFalloCodigo(leido.fallo).contains(dice), qPrintable(textoFalloCodigo(leido.fallo)));
}

// The checksum catches any one character mistyped, wherever it is: none
// reads as a good code, and none as another version or a short one.
void PruebaCodigoIce::cadaLetraMalCopiadaSeNota()
{
    const QString texto = escribirCodigo(invitacion());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const LecturaCodigo leido = leerInvitacion(conUnaLetraCambiada(texto, i), ahora);
        QVERIFY2(!leido.codigo, qPrintable(QString::number(i)));
        // A change in the length's characters may say the code is longer
        // than it is: cut short, which asks for the same fresh copy.
        QVERIFY2(leido.fallo == FalloCodigo::MalCopiado || leido.fallo == FalloCodigo::Incompleto,
                 qPrintable(QString::number(i)));
    }
}

QTEST_GUILESS_MAIN(PruebaCodigoIce)
#include "tst_codigoice.moc"
