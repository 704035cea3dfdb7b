// The keys on a list screen's inquiry buttons ("&PROSES", "&SET DEFAULT"): Enter with a customer
// typed inquires; Enter without one, or a typed key, goes on to the cash field.
#pragma once

#include <functional>

class QLineEdit;
class QWidget;

void inquiryButtonKeys(QWidget *Button, QLineEdit *Id, QWidget *Cash,
                       std::function<void()> Inquire);
