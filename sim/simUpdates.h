#pragma once

// The update server's partner folders: each holds "cvs.ini", a release and its signature, as
// the world key "updates" or the control command "update_set" describes them (sim/README.md).

#include "simWorld.h"

#include <QJsonObject>
#include <QString>

// Places one folder's entry ("kavo_mitra_lain", {...}), replacing whatever the folder held.
bool placeSimUpdate(const QString &folder, const QJsonObject &entry, QString *error);

// Places every entry of the world's "updates", and this build's version in every partner folder
// it leaves out; true when no FTP server runs.
bool placeWorldUpdates(const SimWorld &world, QString *error);
