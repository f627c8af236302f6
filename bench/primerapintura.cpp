// SPDX-License-Identifier: GPL-3.0-or-later

// Linked into the programs whose start-up is measured (the game's own main()
// and the bare window): when the first window has been painted, prints the
// monotonic time and the resident memory then, and ends the program.
//
//   primera-pintura <nanoseconds of CLOCK_MONOTONIC> <VmRSS in kB>
//
// The hook installs itself as the application is constructed, so the
// program's own code is the same as in the game.

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdio>

namespace {

long memoriaResidenteKb()
{
    QFile estado(QStringLiteral("/proc/self/status"));
    if (!estado.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &linea : estado.readAll().split('\n'))
        if (linea.startsWith("VmRSS:"))
            return linea.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

class ObservadorPintura : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *objeto, QEvent *evento) override
    {
        if (!visto && evento->type() == QEvent::Paint && objeto->isWidgetType()
            && static_cast<QWidget *>(objeto)->isWindow()) {
            visto = true;
            // The window's paint event comes first, its children's after it,
            // then the picture is flushed: a call queued now runs once all
            // of that is done.
            QTimer::singleShot(0, this, [] {
                const auto ahora = std::chrono::steady_clock::now().time_since_epoch();
                std::printf("primera-pintura %lld %ld\n",
                            static_cast<long long>(std::chrono::nanoseconds(ahora).count()), memoriaResidenteKb());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool visto = false;
};

void instalarObservador()
{
    QCoreApplication::instance()->installEventFilter(new ObservadorPintura(QCoreApplication::instance()));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(instalarObservador)
