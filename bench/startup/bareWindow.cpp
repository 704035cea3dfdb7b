// The reference of the start-up benchmark: a bare Qt Widgets window with three widgets. Built
// twice: plain, and with BARE_WITH_WEBENGINE linked against Qt WebEngine Widgets without showing
// any page, which is what the library alone costs a program.

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#ifdef BARE_WITH_WEBENGINE
#include <QWebEngineView>
#endif

int main(int argc, char *argv[])
{
#ifdef BARE_WITH_WEBENGINE
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    if (argc < 0) // never: it only keeps the library among the program's needed ones
        QWebEngineView view;
#endif
    QApplication app(argc, argv);
    QWidget window;
    window.setObjectName(QStringLiteral("F_Bare"));
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("Kode kasir")));
    layout->addWidget(new QLineEdit);
    layout->addWidget(new QPushButton(QStringLiteral("&OK")));
    window.show();
    return app.exec();
}
