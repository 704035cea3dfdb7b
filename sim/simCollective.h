#pragma once

// The host's collective lists, one store per payment point: collectors, members and labour
// members, and per category the highest collector sequence handed out. A store starts from the
// point's "collective" key of the world and lasts for the simulator's run; the "510" handlers
// (simCollective.cpp) read and change it, and the control command "collective_store" shows it.

#include "simWorld.h"

#include <QByteArray>
#include <QJsonObject>

// The categories a collector belongs to: electricity, multibiller, health, labour.
bool simCollectiveCategory(const QByteArray &code);

// The point's store: {"collectors": [{"id", "name", "category"}], "members": [{"collector",
// "customer_id", "name", "product", "reserved"}], "labour_members": [{the 11 table fields by
// name}], "sequences": {category: highest}}. Sequences the world does not give come from the
// collector ids: the last three digits of the ids that are the point's id and three digits.
QJsonObject simCollectiveStore(SimWorld &world, const QByteArray &pointId);
void simSetCollectiveStore(SimWorld &world, const QByteArray &pointId, const QJsonObject &store);

// The list files as the host makes them: "001" collectors, "+", members; "010" labour members;
// every row followed by "#", CR LF at the end.
QByteArray simCollectorMemberFile(const QJsonObject &store);
QByteArray simLabourMemberFile(const QJsonObject &store);
