// The workbench program: builds the application and opens the main window.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Brevanta"));
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    QLabel label(QStringLiteral("Velmora : la fenêtre principale n'est pas encore disponible."));
    label.setMinimumSize(480, 120);
    label.setAlignment(Qt::AlignCenter);
    label.show();
    return app.exec();
}
