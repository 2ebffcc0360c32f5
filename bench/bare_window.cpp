// The start-up benchmark's baseline: a bare Qt window of six buttons, a program
// of its own that loads Qt and nothing of the game. It writes the clock at its
// first paint and ends.
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

#include "first_paint.h"

int main(int argc, char** argv) {
    constexpr int kMenuButtons = 6;  // as many as the main menu has
    QApplication app(argc, argv);
    kordalt::FirstPaint paint;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    for (int i = 1; i <= kMenuButtons; ++i) column->addWidget(new QPushButton(QString("Кнопка %1").arg(i)));
    window.installEventFilter(&paint);
    window.show();
    return app.exec();
}
