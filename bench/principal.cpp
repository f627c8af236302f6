// SPDX-License-Identifier: GPL-3.0-or-later

// The benchmark: roll latency over a virtual null-modem cable, the two
// windows' walks in step, start-up and memory against a bare Qt window, and
// what a received message and the board picture cost. Prints a table of the
// figures, each beside its goal and its reference. It sets no pass or fail:
// the figures are for reading.
//
//   bench_serpientes [--tiradas N] [--rondas 1|2] [--arranques N] [--mensajes N] [--imagenes N]

#include "medidas.h"

#include <QCommandLineParser>
#include <QFile>
#include <QSysInfo>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <thread>

namespace {

QString modeloCpu()
{
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    if (cpuinfo.open(QIODevice::ReadOnly))
        for (const QByteArray &linea : cpuinfo.readAll().split('\n'))
            if (linea.startsWith("model name"))
                return QString::fromUtf8(linea.mid(linea.indexOf(':') + 1).trimmed());
    return QStringLiteral("unknown CPU");
}

QString cargaMedia()
{
    QFile carga(QStringLiteral("/proc/loadavg"));
    if (!carga.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromUtf8(carga.readAll().split(' ').mid(0, 3).join(' '));
}

// CPU time of the whole machine, and of this process with its children,
// in clock ticks: to tell how busy the machine was with other work.
struct TiemposCpu
{
    double ocupado = 0; // user, nice, system, irq, softirq
    double robado = 0;  // steal: taken by the host of this virtual machine
    double total = 0;
    double propio = 0; // this process and its waited-for children
};

TiemposCpu tiemposCpu()
{
    TiemposCpu t;
    QFile stat(QStringLiteral("/proc/stat"));
    if (stat.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> c = stat.readLine().simplified().split(' ');
        if (c.size() > 8) {
            t.ocupado = c[1].toDouble() + c[2].toDouble() + c[3].toDouble() + c[6].toDouble() + c[7].toDouble();
            t.robado = c[8].toDouble();
            for (int i = 1; i <= 8; ++i)
                t.total += c[i].toDouble();
        }
    }
    QFile propio(QStringLiteral("/proc/self/stat"));
    if (propio.open(QIODevice::ReadOnly)) {
        const QByteArray texto = propio.readAll();
        // The fields after the command's closing parenthesis: utime is the 14th field.
        const QList<QByteArray> c = texto.mid(texto.lastIndexOf(')') + 2).split(' ');
        if (c.size() > 14)
            t.propio = c[11].toDouble() + c[12].toDouble() + c[13].toDouble() + c[14].toDouble();
    }
    return t;
}

void imprimir(const std::vector<Fila> &tabla)
{
    const QStringList titulos{QStringLiteral("Figure"), QStringLiteral("Measured"), QStringLiteral("Goal"),
                              QStringLiteral("Reference"), QStringLiteral("Goal met")};
    std::vector<QStringList> filas{titulos};
    for (const Fila &f : tabla)
        filas.push_back({f.medida, f.valor, f.objetivo, f.referencia, f.cumple});
    std::vector<qsizetype> anchos(titulos.size(), 0);
    for (const QStringList &fila : filas)
        for (qsizetype i = 0; i < fila.size(); ++i)
            anchos[i] = std::max(anchos[i], fila[i].size());
    const auto linea = [&](const QStringList &celdas) {
        QString texto = QStringLiteral("|");
        for (qsizetype i = 0; i < celdas.size(); ++i)
            texto += QLatin1Char(' ') + celdas[i].leftJustified(anchos[i]) + QStringLiteral(" |");
        std::printf("%s\n", qPrintable(texto));
    };
    linea(filas[0]);
    QStringList raya;
    for (qsizetype ancho : anchos)
        raya << QString(ancho, QLatin1Char('-'));
    linea(raya);
    for (std::size_t i = 1; i < filas.size(); ++i)
        linea(filas[i]);
}

void avisar(const char *parte)
{
    std::fprintf(stderr, "bench: %s ...\n", parte);
}

} // namespace

int main(int argc, char *argv[])
{
    // The windows are real but need no screen: Qt's offscreen platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    AplicacionVigilada app(argc, argv);

    QCommandLineParser linea;
    linea.setApplicationDescription(QStringLiteral("Serpientes y Escaleras: benchmark figures."));
    linea.addHelpOption();
    Opciones opciones;
    const QCommandLineOption tiradas(QStringLiteral("tiradas"), QStringLiteral("Rolls per cable (part 1)."),
                                     QStringLiteral("N"), QString::number(opciones.tiradas));
    const QCommandLineOption rondas(QStringLiteral("rondas"), QStringLiteral("Rounds of moves 1..6, 1 or 2 (part 2)."),
                                    QStringLiteral("N"), QString::number(opciones.rondasPaseo));
    const QCommandLineOption arranques(QStringLiteral("arranques"), QStringLiteral("Runs of each program (part 3)."),
                                       QStringLiteral("N"), QString::number(opciones.arranques));
    const QCommandLineOption mensajes(QStringLiteral("mensajes"), QStringLiteral("Messages per case (part 4)."),
                                      QStringLiteral("N"), QString::number(opciones.mensajes));
    const QCommandLineOption imagenes(QStringLiteral("imagenes"), QStringLiteral("Pictures per ratio (part 4)."),
                                      QStringLiteral("N"), QString::number(opciones.imagenes));
    // The second window of the walks, started by the benchmark itself.
    QCommandLineOption ladoRemoto(QStringLiteral("lado-remoto"), QString(), QStringLiteral("DEVICE"));
    QCommandLineOption semilla(QStringLiteral("semilla"), QString(), QStringLiteral("N"));
    ladoRemoto.setFlags(QCommandLineOption::HiddenFromHelp);
    semilla.setFlags(QCommandLineOption::HiddenFromHelp);
    linea.addOptions({tiradas, rondas, arranques, mensajes, imagenes, ladoRemoto, semilla});
    linea.process(app);
    if (linea.isSet(ladoRemoto))
        return ejecutarLadoRemoto(linea.value(ladoRemoto), linea.value(semilla).toULongLong());
    opciones.tiradas = std::max(1, linea.value(tiradas).toInt());
    opciones.rondasPaseo = linea.value(rondas).toInt();
    opciones.arranques = std::max(1, linea.value(arranques).toInt());
    opciones.mensajes = std::max(1, linea.value(mensajes).toInt());
    opciones.imagenes = std::max(1, linea.value(imagenes).toInt());
    const QString aqui = QCoreApplication::applicationDirPath();
    opciones.rutaSerpientes = aqui + QStringLiteral("/serpientes_medido");
    opciones.rutaVentanaVacia = aqui + QStringLiteral("/ventana_vacia");

    const QString cargaAntes = cargaMedia();
    const TiemposCpu cpuAntes = tiemposCpu();
    std::vector<Fila> latencia, paseos, arranque, costes;
    try {
        // Start-up first, while this process is still small.
        avisar("3. start-up and memory");
        medirArranque(opciones, arranque);
        avisar("4. message and picture costs");
        medirCostes(opciones, costes);
        avisar("1. roll latency");
        medirLatencia(opciones, latencia);
        avisar("2. walks in step (real 500 ms timers, about 11 s a round)");
        medirPaseos(opciones, paseos);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "bench: %s\n", error.what());
        return 1;
    }

    const TiemposCpu cpuDespues = tiemposCpu();
    const double total = std::max(1.0, cpuDespues.total - cpuAntes.total);
    const double otros = (cpuDespues.ocupado - cpuAntes.ocupado) - (cpuDespues.propio - cpuAntes.propio);

    std::vector<Fila> tabla;
    for (const auto *parte : {&latencia, &paseos, &arranque, &costes})
        tabla.insert(tabla.end(), parte->begin(), parte->end());

    std::printf("\nMachine: %s, %u cores, %s, kernel %s, Qt %s, platform %s\n", qPrintable(modeloCpu()),
                std::thread::hardware_concurrency(), qPrintable(QSysInfo::prettyProductName()),
                qPrintable(QSysInfo::kernelVersion()), qVersion(), qPrintable(QGuiApplication::platformName()));
    std::printf(
        "Load average (1, 5, 15 min): %s before, %s after. During the run other processes used\n"
        "%.0f%% of the machine's CPU time and the virtual machine's host took (steal) %.0f%%.\n\n",
        qPrintable(cargaAntes), qPrintable(cargaMedia()), 100.0 * std::max(0.0, otros) / total,
        100.0 * (cpuDespues.robado - cpuAntes.robado) / total);
    imprimir(tabla);
    std::printf(
        "\nPseudo-terminals ignore the baud rate, so no line time is in the roll latency; a real\n"
        "9600-baud line adds 2.08 ms. Part 1 runs both windows in this process's one event loop;\n"
        "part 2 runs the second window in a process of its own, joined by socat.\n");
    return 0;
}
