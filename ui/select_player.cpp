/*
 * Builds a screen with a request text, the current player's name and a ready button, set on a
 * gradient picture painted in code rather than loaded. FormActivate refreshes the name on every
 * showing and activation.
 */
#include "ui/select_player.h"

#include <QLinearGradient>
#include <QPainter>

#include "controls/ex_label.h"
#include "controls/speed_button.h"
#include "game/game_state.h"
#include "game/language_file.h"
#include "ui/screens.h"
#include "ui/start.h"
#include "ui/ui_support.h"

namespace kordalt {
namespace {

constexpr int kWidth = TScreenDialog::kWidth, kHeight = TScreenDialog::kHeight;

// The window's own picture: a dark blue sky over a dark green field.
QImage HandoverPicture() {
    QImage picture(kWidth, kHeight, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, kHeight);
    sky.setColorAt(0, QColor(8, 16, 64));
    sky.setColorAt(0.7, QColor(40, 70, 140));
    // The stops at 0.7 and 0.7001 make a hard edge between sky and field, at 0.7 * 480 = 336
    // pixels from the top.
    sky.setColorAt(0.7001, QColor(20, 60, 20));
    sky.setColorAt(1, QColor(10, 30, 10));
    painter.fillRect(picture.rect(), sky);
    return picture;
}

}  // namespace

TSelectPlayer::TSelectPlayer(QWidget* parent) : TScreenDialog("SelectPlayer", parent) {
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    Background = new TImage(this);
    Background->setObjectName(QStringLiteral("Image1"));
    Background->setGeometry(0, 0, kWidth, kHeight);
    Background->Picture = HandoverPicture();
    RequestLabel = MakeShadowLabel(this, "ExLabel2", {40, 100, 560, 120}, 16, clWhite);
    PlayerName = MakeShadowLabel(this, "ExLabel1", {40, 230, 560, 80}, 48, clWhite);
    ReadyButton = new TExSpeedButton(this);
    ReadyButton->setObjectName(QStringLiteral("ExSpeedButton1"));
    ReadyButton->setGeometry(245, 360, 150, 40);
    ReadyButton->SetModalResult(1);
    // Escape is left out, so TScreenDialog swallows it; only the ready button and these three keys
    // end the screen.
    RunOnKeys(*this, {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}, [this] { ReadyButton->Click(); });
    Localize();
    SetActivationHandler(this, [this] { FormActivate(); });
}

void TSelectPlayer::Localize() {
    DropBorderOnSmallScreen(*this);
    setWindowTitle(Qs(LangText(kSelectPlayerCaption)));
    ReadyButton->SetCaption(Qs(LangText(kSelectPlayerOk)));
    RequestLabel->SetCaption(Qs(LangText(kSelectPlayerRequest)));
    ApplyLanguageFont(this);
}

void TSelectPlayer::FormActivate() { PlayerName->SetCaption(Qs(Game.CurrentPlayerName)); }

void TSelectPlayer::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Unlike the other screens, this one hides no previous screen; the name is read after the base
    // handling.
    FormActivate();
}

}  // namespace kordalt
