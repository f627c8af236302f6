// SPDX-License-Identifier: GPL-3.0-or-later

// The reference for start-up and memory: a bare Qt window of the game
// window's size, built the same way as the game. With --texto it shows one
// line of text, so that the share of loading fonts can be told apart.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication aplicacion(argc, argv);
    QMainWindow ventana;
    ventana.setWindowTitle(QStringLiteral("Ventana"));
    ventana.resize(768, 460);
    if (aplicacion.arguments().contains(QStringLiteral("--texto")))
        ventana.setCentralWidget(new QLabel(QStringLiteral("Serpientes y Escaleras")));
    ventana.show();
    return aplicacion.exec();
}
