// SPDX-License-Identifier: GPL-3.0-or-later

#include "vueltainicio.h"

#include "mensajes.h"

#include <QAction>
#include <QMenu>

#include <cstdio>

QString textoCambiarConexion()
{
    return QStringLiteral("&Cambiar conexión…");
}

QAction *VueltaAlInicio::ofrecerEn(QMenu *menu, QAction *despues) const
{
    if (!hayVuelta)
        return nullptr;
    auto *accion = new QAction(textoCambiarConexion(), menu);
    const QList<QAction *> acciones = menu->actions();
    const qsizetype donde = acciones.indexOf(despues);
    menu->insertAction(acciones.value(donde + 1), accion);
    return accion;
}

bool VueltaAlInicio::porFallo(const InformeDeFallo &informe)
{
    if (!hayVuelta || !informe.vuelveAlDialogo)
        return false;
    volviendo = true;
    porque = informe.razon;
    // For whoever started the game from a terminal: the same words as the
    // dialog's, since the game does not close.
    std::fprintf(stderr, "serpientes: %s\n", qPrintable(porque));
    return true;
}
