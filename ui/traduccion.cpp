// SPDX-License-Identifier: GPL-3.0-or-later

#include "traduccion.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

bool traducirTextosDeQt(QCoreApplication &aplicacion)
{
    // The application owns the translator, so it lives as long as the application does.
    auto *traductor = new QTranslator(&aplicacion);
    // qtbase_es.qm: Debian's qt6-translations-l10n installs it.
    if (!traductor->load(QLocale(QLocale::Spanish, QLocale::Spain), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // A translator that loaded nothing is never installed, so it is freed here.
        delete traductor;
        return false;
    }
    return QCoreApplication::installTranslator(traductor);
}
