#include "QtSound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QIODevice>
#include <QLoggingCategory>
#include <QMediaDevices>
#include <QTimer>

namespace {

// How often the device's buffer is topped up, in milliseconds: a quarter of
// the buffer, so that it never runs dry between two.
constexpr int kFeedMs = 10;

} // namespace

struct TQtSoundOutput::TState {
    int Rate = 0;
    std::function<void(float*, int)> Render;
    bool Tried = false;
    bool Floats = true;
    std::unique_ptr<QMediaDevices> Devices;
    std::unique_ptr<QAudioSink> Sink;
    // The sink's own device, written into.
    QIODevice* Into = nullptr;
    QTimer Feed;
    int BytesPerFrame = 8;
    std::vector<float> Samples;
    std::vector<char> Bytes;
};

TQtSoundOutput::TQtSoundOutput(int Rate, std::function<void(float* Stereo, int Frames)> Render)
    : F(std::make_unique<TState>())
{
    F->Rate = Rate;
    F->Render = std::move(Render);
}

TQtSoundOutput::~TQtSoundOutput()
{
    F->Feed.stop();
    if (F->Sink)
        F->Sink->stop();
}

// Tops the device's buffer up with the samples rendered now: what is drawn
// meanwhile sounds behind at most the buffer's length and one feed.
void TQtSoundOutput::TopUp()
{
    if (!F->Sink || !F->Into)
        return;
    const qsizetype Free = F->Sink->bytesFree();
    const int Frames = static_cast<int>(Free / F->BytesPerFrame);
    if (Frames <= 0)
        return;
    const long long Queued = std::max<qsizetype>(0, F->Sink->bufferSize() - Free) / F->BytesPerFrame;
    F->Samples.resize(2 * static_cast<std::size_t>(Frames));
    F->Render(F->Samples.data(), Frames);
    F->Bytes.resize(static_cast<std::size_t>(Frames) * F->BytesPerFrame);
    if (F->Floats) {
        std::memcpy(F->Bytes.data(), F->Samples.data(), F->Bytes.size());
    } else {
        auto* Out = reinterpret_cast<std::int16_t*>(F->Bytes.data());
        for (std::size_t I = 0; I < F->Samples.size(); ++I)
            Out[I] =
                static_cast<std::int16_t>(std::lround(std::clamp(F->Samples[I], -1.0f, 1.0f) * 32767.0f));
    }
    F->Into->write(F->Bytes.data(), static_cast<qint64>(F->Bytes.size()));
    if (OnPulled)
        OnPulled(Frames, Queued);
}

bool TQtSoundOutput::Playing() const
{
    return FOn && F->Sink && F->Into && F->Sink->state() != QAudio::StoppedState;
}

void TQtSoundOutput::SetOn(bool On)
{
    FOn = On;
    if (!On) {
        F->Feed.stop();
        if (F->Sink)
            F->Sink->stop();
        F->Into = nullptr;
        return;
    }
    if (!F->Tried) {
        F->Tried = true;
        // A machine without sound is no fault of the lesson's: the
        // multimedia library's complaints about it while it looks for a
        // device are not shown.
        QLoggingCategory::setFilterRules(QStringLiteral("qt.multimedia*=false"));
        const QtMessageHandler Was =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        F->Devices = std::make_unique<QMediaDevices>();
        const QAudioDevice Device = QMediaDevices::defaultAudioOutput();
        qInstallMessageHandler(Was);
        if (Device.isNull())
            return;
        QAudioFormat Format;
        Format.setSampleRate(F->Rate);
        Format.setChannelCount(2);
        Format.setSampleFormat(QAudioFormat::Float);
        bool Floats = true;
        if (!Device.isFormatSupported(Format)) {
            Format.setSampleFormat(QAudioFormat::Int16);
            Floats = false;
            if (!Device.isFormatSupported(Format))
                return;
        }
        F->Floats = Floats;
        F->BytesPerFrame = Floats ? 8 : 4;
        F->Sink = std::make_unique<QAudioSink>(Device, Format);
        F->Sink->setBufferSize(static_cast<qsizetype>(kBufferSeconds * F->Rate) * F->BytesPerFrame);
        F->Feed.setTimerType(Qt::PreciseTimer);
        F->Feed.setInterval(kFeedMs);
        QObject::connect(&F->Feed, &QTimer::timeout, [this] { TopUp(); });
    }
    // Written into by the window's loop rather than pulled by the library,
    // whose pulls come seldom with a short buffer: the buffer stays full
    // and short.
    if (F->Sink && F->Sink->state() == QAudio::StoppedState) {
        F->Into = F->Sink->start();
        TopUp();
        F->Feed.start();
    }
}
