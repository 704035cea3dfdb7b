// The program's own modules (page printing, web pages) are built beside it and opened at their
// first use: every start would otherwise load the Qt libraries behind them.
#pragma once

#include "common/vkLogging.h"

#include <QCoreApplication>
#include <QFile>
#include <QPluginLoader>
#include <QStringList>

// Their file names beside the program; an update replaces them with the program.
inline constexpr char PagePrintingModuleName[] = "libloket_printing.so";
inline constexpr char WebPageModuleName[] = "libloket_webpage.so";
inline QStringList ownModuleNames()
{
    return {QString::fromLatin1(PagePrintingModuleName), QString::fromLatin1(WebPageModuleName)};
}

// The module in File, opened now; nullptr, with one program-log line of Failure, the file and
// why, when it is missing or not an Interface. The loader stays loaded: what the module made may
// outlive any later load.
template <class Interface> Interface *openOwnModule(const QString &File, const QByteArray &Failure)
{
    auto *loader = new QPluginLoader(File, QCoreApplication::instance());
    if (auto *module = qobject_cast<Interface *>(loader->instance()))
        return module;
    WriteLog(Failure + QFile::encodeName(File) + ": " + loader->errorString().toLocal8Bit());
    delete loader;
    return nullptr;
}
