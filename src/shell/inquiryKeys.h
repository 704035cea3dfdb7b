// Small event rules of the list screens: the keys on their inquiry buttons ("&PROSES", "&SET
// DEFAULT": Enter with a customer typed inquires; Enter without one, or a typed key, goes on to
// the cash field), and a grid's hint, which is the screen's text wherever the pointer stands.
#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QTableWidget;
class QWidget;

void inquiryButtonKeys(QWidget *Button, QLineEdit *Id, QWidget *Cash,
                       std::function<void()> Inquire);

void gridHint(QTableWidget *Grid, std::function<QString()> Hint);
