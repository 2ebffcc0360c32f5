/*
 * Implements a button drawn by hand. `state_` is the look being drawn and `down_` is the latched
 * state, which only grouped buttons keep. A press makes the button look pressed, may open the
 * drop-down menu and starts the repeat timer. Release or menu close goes through FinishPress,
 * which toggles `down_` in a group or returns to up, then clicks. paintEvent draws everything into
 * `drawImage_` and copies it to the widget. Exclusive groups work through NotifyGroup and
 * GroupNotice among sibling buttons that share a group index.
 */
#include "controls/speed_button.h"

#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include "controls/draw_utils.h"

namespace kordalt {

namespace {

// Only bsWin31 draws the old frames; bsAutoDetect counts as new style.
bool NewStyle(TButtonStyle style) { return style != bsWin31; }

// Alternating button-face and button-highlight pixels.
QBrush DitherBrush() {
    // An 8x8 checkerboard where pixel (x,y) is button face when x+y is even, e.g. (0,0) face and
    // (1,0) highlight.
    QImage pattern(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x)
            pattern.setPixel(x, y, (x + y) % 2 == 0 ? ToQRgb(clBtnFace) : ToQRgb(clBtnHighlight));
    }
    return QBrush(pattern);
}

// The icon's first size drawn on fuchsia, the glyph's transparent colour.
QImage GlyphOf(const QIcon& icon) {
    const QList<QSize> sizes = icon.availableSizes();
    // An icon that lists no sizes gives a 16x16 glyph.
    const QSize size = sizes.isEmpty() ? QSize(16, 16) : sizes.first();
    QImage glyph(size, QImage::Format_RGB32);
    // Filling with fuchsia first leaves the pixmap's transparent parts fuchsia, so the glyph code
    // treats them as transparent.
    glyph.fill(ToQColor(clFuchsia));
    QPainter(&glyph).drawPixmap(0, 0, icon.pixmap(size));
    return glyph;
}

}  // namespace

TRect DrawSpeedButtonFrame(QPainter& canvas, const TRect& client, bool isDown, TButtonStyle style,
                           bool flat) {
    const QColor highlight = ToQColor(clBtnHighlight), frame = ToQColor(clWindowFrame),
                 face = ToQColor(clBtnFace), shadow = ToQColor(clBtnShadow);
    TRect r = client;
    // Four cases in each style: up and raised, up and flat, down and sunken, down and flat.
    if (NewStyle(style)) {
        if (!isDown && !flat) {
            Frame3D(canvas, r, highlight, frame, 1);
            Frame3D(canvas, r, face, shadow, 1);
        } else if (!isDown) {
            Frame3D(canvas, r, highlight, shadow, 1);
        } else if (!flat) {
            Frame3D(canvas, r, frame, highlight, 1);
            Frame3D(canvas, r, shadow, face, 1);
        } else {
            Frame3D(canvas, r, frame, highlight, 1);
        }
    } else {
        if (!isDown && !flat) {
            Frame3D(canvas, r, frame, frame, 1);
            Frame3D(canvas, r, highlight, shadow, 1);
        } else if (!isDown) {
            Frame3D(canvas, r, highlight, frame, 1);
        } else if (!flat) {
            Frame3D(canvas, r, frame, frame, 1);
            // The old-style pressed look puts a one-pixel shadow line on the left and top edges
            // only, inside the dark outline.
            canvas.fillRect(r.left, r.top, 1, r.Height(), shadow);
            canvas.fillRect(r.left, r.top, r.Width(), 1, shadow);
        } else {
            Frame3D(canvas, r, frame, highlight, 1);
        }
    }
    // The face is one more pixel inside whatever the frame calls left in `r`.
    return r.Inflate(-1, -1);
}

TExSpeedButton::TExSpeedButton(QWidget* parent)
    : QWidget(parent),
      glyph_(std::make_unique<TExButtonGlyph>()),
      accelerator_(std::make_unique<CaptionAccelerator>(this, [this] {
          // The caption's accelerator clicks only while the button is enabled.
          if (isEnabled()) Click();
      })) {
    resize(25, 25);
    setAttribute(Qt::WA_NoMouseReplay);
    // Opaque because paintEvent covers every pixel; SetTransparent turns this off.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Any glyph change repaints the button.
    glyph_->OnChange = [this] { update(); };
}

TExSpeedButton::~TExSpeedButton() = default;

void TExSpeedButton::SetAction(QAction* action) {
    if (action == action_) return;
    // Drops every connection from the old action to this button.
    if (action_) disconnect(action_, nullptr, this, nullptr);
    action_ = action;
    // A null action only unlinks; caption, tool tip and other state stay as the action left them.
    if (!action) return;
    connect(action, &QAction::changed, this, &TExSpeedButton::ActionChange);
    // Takes the new action's state at once rather than waiting for its first change.
    ActionChange();
}

void TExSpeedButton::ActionChange() {
    if (!action_) return;
    SetCaption(action_->text());
    setToolTip(action_->toolTip());
    setEnabled(action_->isEnabled());
    // Calls setVisible only when the two disagree, e.g. a visible action and a hidden button shows
    // the button.
    if (action_->isVisible() == isHidden()) setVisible(action_->isVisible());
    // The checked state only matters in a group, since SetDown forces false at group index 0.
    if (groupIndex_ != 0) SetDown(action_->isChecked());
    // The action's icon is used only while the button has no glyph, so a glyph set directly is
    // kept.
    if (Glyph().isNull() && !action_->icon().isNull()) SetGlyph(GlyphOf(action_->icon()));
}

void TExSpeedButton::SetAlignment(TAlignment value) {
    if (value == glyph_->Alignment()) return;
    glyph_->SetAlignment(value);
    update();
}

void TExSpeedButton::SetAllowAllUp(bool value) {
    if (value == allowAllUp_) return;
    allowAllUp_ = value;
    // GroupNotice copies the sender's AllowAllUp, so the new value spreads to the whole group.
    NotifyGroup();
}

void TExSpeedButton::SetAllowTimer(bool value) {
    allowTimer_ = value;
    // Turning the timer off deletes it; Press creates a new one once the timer is allowed again.
    if (!value && repeatTimer_ != nullptr) {
        delete repeatTimer_;
        repeatTimer_ = nullptr;
    }
}

void TExSpeedButton::SetCaption(const QString& caption) {
    if (caption == caption_) return;
    caption_ = caption;
    accelerator_->SetCaption(caption);
    update();
}

void TExSpeedButton::SetDown(bool value) {
    // Ungrouped buttons cannot latch down.
    if (groupIndex_ == 0) value = false;
    if (value == down_) return;
    // A down button rises only with AllowAllUp; otherwise it stays down until a sibling goes down
    // and GroupNotice clears it.
    if (down_ && !allowAllUp_) return;
    down_ = value;
    if (value) {
        state_ = bdsHeldDown;
    } else {
        state_ = bdsUp;
    }
    update();
    // Only going down notifies the group, which releases the sibling that was down.
    if (value) NotifyGroup();
}

void TExSpeedButton::SetDropDownMenu(QMenu* menu) {
    dropDownMenu_ = menu;
    // Repaints only when the drop-down mark is shown.
    if (markDropDown_) update();
}

void TExSpeedButton::SetFlat(bool value) {
    if (value == flat_) return;
    flat_ = value;
    update();
}

void TExSpeedButton::SetGlyph(const QImage& bitmap) {
    glyph_->SetGlyph(bitmap);
    update();
}

void TExSpeedButton::SetGrayedInactive(bool value) {
    if (value == grayedInactive_) return;
    grayedInactive_ = value;
    update();
}

void TExSpeedButton::SetGroupIndex(int value) {
    if (value == groupIndex_) return;
    groupIndex_ = value;
    NotifyGroup();
}

void TExSpeedButton::SetLayout(TButtonLayout value) {
    if (value == layout_) return;
    layout_ = value;
    update();
}

void TExSpeedButton::SetMargin(int value) {
    // Values below -1 are ignored.
    if (value == margin_ || value < -1) return;
    margin_ = value;
    update();
}

void TExSpeedButton::SetMarkDropDown(bool value) {
    if (value == markDropDown_) return;
    markDropDown_ = value;
    update();
}

void TExSpeedButton::SetNumGlyphs(TExNumGlyphs value) {
    value = IntMin(value, 5);
    if (value == glyph_->NumGlyphs()) return;
    glyph_->SetNumGlyphs(value);
    update();
}

void TExSpeedButton::SetSpacing(int value) {
    if (value == spacing_) return;
    spacing_ = value;
    update();
}

void TExSpeedButton::SetStyle(TButtonStyle value) {
    if (value == style_) return;
    style_ = value;
    update();
}

void TExSpeedButton::SetTransparent(bool value) {
    if (value == transparent_) return;
    transparent_ = value;
    // A see-through button needs Qt to paint what lies beneath, so the opaque-paint attribute is
    // off.
    setAttribute(Qt::WA_OpaquePaintEvent, !value);
    update();
}

void TExSpeedButton::SetWordWrap(bool value) {
    if (value == glyph_->WordWrap()) return;
    glyph_->SetWordWrap(value);
    update();
}

TColor TExSpeedButton::FontColor() const { return PaletteColor(*this, QPalette::WindowText); }

void TExSpeedButton::SetFontColor(TColor value) { SetPaletteColor(*this, QPalette::WindowText, value); }

void TExSpeedButton::DrawFace(QPainter& canvas, const TRect& rect, TExButtonDrawState state, bool withMark) {
    unsigned textFlags = AlignmentFlag(glyph_->Alignment());
    if (isRightToLeft()) {
        // In right-to-left layouts left and right swap, and centre stays.
        if (textFlags != dt::Center) textFlags = textFlags == dt::Right ? dt::Left : dt::Right;
        textFlags |= dt::RtlReading;
    }
    glyph_->DrawButton(canvas, rect, caption_, layout_, margin_, spacing_, withMark, state, textFlags);
}

void TExSpeedButton::paintEvent(QPaintEvent*) {
    // The disabled state is set when painting; after re-enabling, a latched grouped button returns
    // to held down and any other to up.
    if (!isEnabled()) {
        state_ = bdsDisabled;
        pressedByMouse_ = false;
    } else if (state_ == bdsDisabled) {
        state_ = down_ && groupIndex_ != 0 ? bdsHeldDown : bdsUp;
    }
    TExButtonDrawState paintState = state_;
    // A flat button without the mouse over it draws inactive.
    if (flat_ && !mouseInside_) paintState = bdsInactive;

    // See-through buttons leave the image clear where nothing is drawn, and Qt's
    // composition shows the parent and the siblings beneath.
    if (drawImage_.size() != size()) drawImage_ = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    drawImage_.fill(transparent_ ? QColor(Qt::transparent) : ToQColor(clBtnFace));
    QPainter canvas(&drawImage_);
    canvas.setFont(font());
    canvas.setPen(ToQColor(FontColor()));

    const TRect client{0, 0, width(), height()};
    TRect face;
    // The frame is drawn unless the button is flat and inactive; a held-down button always gets
    // one.
    if (paintState != bdsInactive || state_ == bdsHeldDown) {
        face = DrawSpeedButtonFrame(canvas, client, state_ == bdsPressed || state_ == bdsHeldDown, style_,
                                    flat_);
    } else {
        face = client.Inflate(-2, -2);
    }
    // The dither covers the face plus one pixel, so it reaches the frame's inner ring; transparent
    // buttons keep the see-through background.
    if (state_ == bdsHeldDown && !transparent_ && (!flat_ || paintState == bdsInactive)) {
        canvas.fillRect(face.Inflate(1, 1).ToQRect(), DitherBrush());
    }
    // Pressed content moves one pixel right and down.
    if (state_ == bdsPressed || state_ == bdsHeldDown) face = face.Offset(1, 1);
    // Without GrayedInactive the face is drawn in its real state rather than inactive; a disabled
    // button always draws disabled.
    if (state_ == bdsDisabled || !grayedInactive_) paintState = state_;
    DrawFace(canvas, face, paintState, markDropDown_ && dropDownMenu_);
    canvas.end();

    QPainter(this).drawImage(0, 0, drawImage_);
}

void TExSpeedButton::Press(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit OnMouseDown(event->button(), at.x(), at.y());
    // The press marks the mouse as inside even if no enter event came, as enterEvent ignores an
    // inactive application window.
    if (!mouseInside_ && isEnabled()) {
        mouseInside_ = true;
        update();
    }
    if (event->button() == Qt::RightButton) CheckMouseInside();
    if (event->button() != Qt::LeftButton || !isEnabled()) return;
    // A down button keeps its held-down look rather than showing pressed.
    if (!down_) {
        state_ = bdsPressed;
        update();
    }
    pressedByMouse_ = true;
    // While the menu runs, mouse presses on this button are ignored, and FinishPress does not
    // click.
    menuTracking_ = true;
    // Qt does not replay the click that closes the menu onto this button.
    if (PopDropDownMenu(DropDownMenuPoint(), false)) FinishPress(event->button(), at);
    menuTracking_ = false;
    if (allowTimer_) {
        if (repeatTimer_ == nullptr) {
            repeatTimer_ = new QTimer(this);
            connect(repeatTimer_, &QTimer::timeout, this, &TExSpeedButton::RepeatTick);
        }
        // The first repeat comes after InitPause; RepeatTick then switches the interval to
        // RepeatInterval.
        repeatTimer_->start(initPause_);
    }
}

void TExSpeedButton::mousePressEvent(QMouseEvent* event) {
    if (!menuTracking_) Press(event);
}

void TExSpeedButton::mouseDoubleClickEvent(QMouseEvent* event) {
    if (menuTracking_) return;
    Press(event);
    // Fires only when the press left the button down, which needs a group.
    if (event->button() == Qt::LeftButton && down_) emit OnDblClick();
}

void TExSpeedButton::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedByMouse_) return;
    // While dragging, a latched button stays held down; otherwise it looks pressed inside the
    // widget and up outside it.
    TExButtonDrawState next = down_                                          ? bdsHeldDown
                              : rect().contains(event->position().toPoint()) ? bdsPressed
                                                                             : bdsUp;
    if (next == state_) return;
    state_ = next;
    update();
}

void TExSpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    emit OnMouseUp(event->button(), at.x(), at.y());
    FinishPress(event->button(), at);
    if (repeatTimer_ != nullptr) repeatTimer_->stop();
}

void TExSpeedButton::FinishPress(Qt::MouseButton button, QPoint at) {
    if (pressedByMouse_ && button == Qt::LeftButton) {
        pressedByMouse_ = false;
        const bool inside = rect().contains(at);
        // An ungrouped button returns to up; clearing `mouseInside_` lets CheckMouseInside below
        // set it again and fire enter if the mouse is still over it.
        if (groupIndex_ == 0) {
            state_ = bdsUp;
            mouseInside_ = false;
            update();
        } else if (inside) {
            // Releasing inside toggles `down_`, but SetDown refuses to rise without AllowAllUp.
            SetDown(!down_);
            if (down_) update();
        } else {
            if (down_) state_ = bdsHeldDown;
            update();
        }
        // Clicks only on a release inside the button, and never when the release comes from
        // closing the menu.
        if (inside && !menuTracking_) RunHandled(this, [this] { Click(); });
    }
    CheckMouseInside();
}

void TExSpeedButton::Click() {
    // The form gets the modal result before OnClick handlers run.
    SetFormModalResult(this, modalResult_);
    emit OnClick();
    if (action_) action_->trigger();
}

void TExSpeedButton::RepeatTick() {
    repeatTimer_->setInterval(repeatInterval_);
    // Repeats only while the button is pressed and the pointer is inside; dragging out pauses the
    // clicks without stopping the timer.
    if (state_ != bdsPressed || !pressedByMouse_) return;
    try {
        Click();
    } catch (...) {
        // Stops repeating before reporting, so a failing click does not fire again.
        repeatTimer_->stop();
        HandleApplicationException(this, std::current_exception());
    }
}

QPoint TExSpeedButton::DropDownMenuPoint() const {
    if (!dropDownMenu_) return {0, 0};
    // Menus open left-aligned at the point.
    return menuPosition_ == dmpBottom ? QPoint(-1, height()) : QPoint(width(), -1);
}

bool TExSpeedButton::PopDropDownMenu(QPoint at, bool manual) {
    if (!dropDownMenu_) return false;
    // Blocks until the menu closes.
    dropDownMenu_->exec(mapToGlobal(at));
    return true;
}

void TExSpeedButton::enterEvent(QEnterEvent*) {
    if (!mouseInside_ && isEnabled() && AppWindowIsActive()) SetMouseInside(true);
}

void TExSpeedButton::leaveEvent(QEvent*) {
    // A leave during a press is ignored, so the button keeps its hover look while dragged over.
    if (mouseInside_ && isEnabled() && !pressedByMouse_) SetMouseInside(false);
}

void TExSpeedButton::CheckMouseInside() { SetMouseInside(MouseIsOver(*this)); }

void TExSpeedButton::SetMouseInside(bool inside) {
    if (inside == mouseInside_) return;
    mouseInside_ = inside;
    // Only flat buttons repaint, since hover changes only their look.
    if (flat_) update();
    if (inside) {
        DoMouseEnter();
    } else {
        DoMouseLeave();
    }
}

void TExSpeedButton::BuildCurrentImage() {
    // Builds the glyph image for the resting state: disabled, inactive when flat, else up.
    glyph_->BuildStateImage(!isEnabled() ? bdsDisabled : flat_ ? bdsInactive : bdsUp);
}

void TExSpeedButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::EnabledChange) {
        BuildCurrentImage();
        CheckMouseInside();
        update();
    } else if (event->type() == QEvent::FontChange) {
        update();
    }
    QWidget::changeEvent(event);
}

// The pointer may already be over the button when it appears.
void TExSpeedButton::showEvent(QShowEvent*) { CheckMouseInside(); }

void TExSpeedButton::NotifyGroup() {
    if (groupIndex_ == 0 || parentWidget() == nullptr) return;
    // Only direct children of the same parent form a group; the list includes this button, which
    // GroupNotice skips.
    for (auto* button : parentWidget()->findChildren<TExSpeedButton*>(Qt::FindDirectChildrenOnly)) {
        button->GroupNotice(groupIndex_, this);
    }
}

void TExSpeedButton::GroupNotice(int groupIndex, TExSpeedButton* sender) {
    if (groupIndex != groupIndex_ || sender == this) return;
    // Releases this button when the sender is also down; the state is set directly, bypassing
    // SetDown's AllowAllUp rule.
    if (sender->down_ && down_) {
        down_ = false;
        state_ = bdsUp;
        update();
    }
    allowAllUp_ = sender->allowAllUp_;
}

}  // namespace kordalt
