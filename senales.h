// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

// SIGTERM, SIGINT and SIGHUP (the session ends, kill, Ctrl+C in the
// terminal) reach the program as an ordinary event of its event loop, so
// that it ends as closing the window does: the port released, its lock file
// removed. The signal handler only writes the signal's number into a pipe,
// which is safe in a handler; a notifier reads it on the window's thread.
class AvisoDeSenales : public QObject
{
public:
    explicit AvisoDeSenales(std::function<void(int senal)> alLlegar, QObject *parent = nullptr);
    ~AvisoDeSenales() override;

private:
    void leer();

    std::function<void(int)> alLlegar;
    QSocketNotifier *aviso = nullptr;
};
