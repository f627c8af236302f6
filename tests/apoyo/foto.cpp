// SPDX-License-Identifier: GPL-3.0-or-later

#include "foto.h"

#include "ui/frmserpientes.h"

#include <QSet>

// Visible and enabled give four states; a hidden but enabled button is kept apart from a plainly
// hidden one.
Boton botonDe(const BotonComando *boton)
{
    if (!boton->Visible())
        return boton->isEnabled() ? Boton::OcultoActivo : Boton::Oculto;
    return boton->isEnabled() ? Boton::Ofrecido : Boton::Inactivo;
}

QString nombreDe(Boton boton)
{
    switch (boton) {
    case Boton::Oculto: return QStringLiteral("hidden");
    case Boton::OcultoActivo: return QStringLiteral("hidden but enabled");
    case Boton::Inactivo: return QStringLiteral("shown, disabled");
    case Boton::Ofrecido: return QStringLiteral("offered");
    }
    // Reached only by a value outside the four enumerators.
    return QStringLiteral("?");
}

QString entrada(const QString &nombre, const QString &valor)
{
    return nombre + QLatin1Char('=') + valor;
}

QString entrada(const QString &nombre, int valor)
{
    return entrada(nombre, QString::number(valor));
}

QString entradaDeTexto(const QString &nombre, const QString &texto)
{
    // The quotes make empty or space-padded text visible: an empty Label1 gives Label1="".
    return entrada(nombre, QLatin1Char('"') + texto + QLatin1Char('"'));
}

QString entradaDeBoton(const QString &nombre, Boton boton)
{
    return entrada(nombre, nombreDe(boton));
}

QStringList fotoDe(const frmSerpientes &w)
{
    // Every entry is "name=value" in a fixed order, so two snapshots can be compared line by line;
    // aleatorio is printed as a double with 9 significant digits.
    QStringList foto{
        entrada(QStringLiteral("contador2"), w.contador2),
        entrada(QStringLiteral("dado"), w.dado),
        entrada(QStringLiteral("nuevo"), w.nuevo),
        entrada(QStringLiteral("estadoTurno"), w.estadoTurno),
        entrada(QStringLiteral("juegoIniciado"), w.juegoIniciado),
        entrada(QStringLiteral("dadoFicha1"), w.dadoFicha1),
        entrada(QStringLiteral("dadoFicha2"), w.dadoFicha2),
        entrada(QStringLiteral("aleatorio"), QString::number(double(w.aleatorio), 'g', 9)),
        entrada(QStringLiteral("contador1"), w.contador1),
        entrada(QStringLiteral("posFicha1"), w.posFicha1),
        entrada(QStringLiteral("posFicha2"), w.posFicha2),
        entrada(QStringLiteral("direccion"), w.direccion),
    };
    // Board squares 1 to 100, each as "casilla n=x,y -> destino".
    for (int n = 1; n <= 100; ++n)
        foto << entrada(QStringLiteral("casilla %1").arg(n),
                        QStringLiteral("%1,%2 -> %3").arg(w.coordX(n)).arg(w.coordY(n)).arg(w.destino(n)));

    const QList<std::pair<const char *, QLabel *>> etiquetas{{"Label1", w.Label1},
                                                             {"Label2", w.Label2},
                                                             {"Label3", w.Label3},
                                                             {"Label4", w.Label4},
                                                             {"lblRecibe", w.lblRecibe}};
    for (const auto &[nombre, etiqueta] : etiquetas)
        foto << entradaDeTexto(QLatin1String(nombre), etiqueta->text());

    const QList<std::pair<const char *, BotonComando *>> botones{
        {"cmdturno", w.cmdturno}, {"cmdTirar1", w.cmdTirar1}, {"cmdFicha1", w.cmdFicha1}, {"cmdFicha2", w.cmdFicha2}};
    for (const auto &[nombre, boton] : botones) {
        // Each button gives two entries: its state and its position as "left,top".
        foto << entradaDeBoton(QLatin1String(nombre), botonDe(boton))
             << entrada(QLatin1String(nombre) + QStringLiteral(" at"),
                        QStringLiteral("%1,%2").arg(boton->Left()).arg(boton->Top()));
    }

    const QList<std::pair<const char *, const Temporizador *>> timers{{"Timer1", &w.Timer1}, {"Timer2", &w.Timer2}};
    for (const auto &[nombre, timer] : timers) {
        const QString n = QLatin1String(nombre);
        // Each timer gives three entries: on or off, its interval and its vuelta().
        foto << entrada(n, timer->Enabled() ? QStringLiteral("on") : QStringLiteral("off"))
             << entrada(n + QStringLiteral(" interval"), timer->Interval())
             << entrada(n + QStringLiteral(" run"), QString::number(timer->vuelta()));
    }
    foto << entrada(QStringLiteral("port open"), w.Comm1.PortOpen());
    return foto;
}

// Keeps the entries whose name (the text before the first '=') is listed, in the snapshot's order.
// In a line with no '=', indexOf gives -1 and left(-1) returns the whole line, so it is kept only
// if the whole line is listed.
QStringList soloLasEntradas(const QStringList &foto, const QStringList &nombres)
{
    const QSet<QString> buscados(nombres.cbegin(), nombres.cend());
    QStringList parte;
    for (const QString &e : foto)
        if (buscados.contains(e.left(e.indexOf(QLatin1Char('=')))))
            parte << e;
    return parte;
}
