#include "pages/key_capture.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QSocketNotifier>

KeyCapture::KeyCapture(Sink sink, unsigned typing_key_code)
    : sink_(std::move(sink)),
      typing_key_code_(typing_key_code),
      reader_(QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
{
    if (!reader_.IsReading())
        return;
    notifier_ = std::make_unique<QSocketNotifier>(reader_.FileDescriptor(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] { ReadDesktop(); });
}

KeyCapture::~KeyCapture() = default;

void KeyCapture::ReadDesktop()
{
    reader_.ReadPending(sink_);
    // A server that went away leaves its connection readable for ever.
    if (!reader_.IsReading())
        notifier_->setEnabled(false);
}

void KeyCapture::OnWindowKey(const QKeyEvent& event)
{
    if (typing_key_code_ != 0 && event.nativeScanCode() == typing_key_code_)
        return;
    const bool released = event.type() == QEvent::KeyRelease;
    // A held key repeats its press; the held set reports those as repeats,
    // but a repeated release would end the hold too early.
    if (released && event.isAutoRepeat())
        return;
    sink_(reader_.FeedKey(event.nativeScanCode(), event.nativeVirtualKey(), released));
}

void KeyCapture::OnWindowButton(const QMouseEvent& event)
{
    if (ReadsDesktop())
        return;
    RawButton button = RawButton::Left;
    switch (event.button()) {
    case Qt::LeftButton: button = RawButton::Left; break;
    case Qt::RightButton: button = RawButton::Right; break;
    case Qt::MiddleButton: button = RawButton::Middle; break;
    case Qt::BackButton: button = RawButton::Back; break;
    case Qt::ForwardButton: button = RawButton::Forward; break;
    default: return;
    }
    sink_(reader_.FeedButton(button, event.type() == QEvent::MouseButtonRelease));
}
