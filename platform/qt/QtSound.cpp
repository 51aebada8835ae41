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

namespace {

// The samples, pulled by the sink as it needs them.
class TSoundStream : public QIODevice {
public:
    TSoundStream(std::function<void(float*, int)> Render, bool Floats)
        : FRender(std::move(Render)), FFloats(Floats)
    {
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return (1 << 20) + QIODevice::bytesAvailable(); }
    std::function<void(int)> OnRead;

protected:
    qint64 readData(char* Data, qint64 MaxSize) override
    {
        const int BytesPerFrame = FFloats ? 8 : 4;
        const int Frames = static_cast<int>(MaxSize / BytesPerFrame);
        if (Frames <= 0)
            return 0;
        FSamples.resize(2 * static_cast<std::size_t>(Frames));
        FRender(FSamples.data(), Frames);
        if (FFloats) {
            std::memcpy(Data, FSamples.data(), FSamples.size() * sizeof(float));
        } else {
            auto* Out = reinterpret_cast<std::int16_t*>(Data);
            for (std::size_t I = 0; I < FSamples.size(); ++I)
                Out[I] =
                    static_cast<std::int16_t>(std::lround(std::clamp(FSamples[I], -1.0f, 1.0f) * 32767.0f));
        }
        if (OnRead)
            OnRead(Frames);
        return static_cast<qint64>(Frames) * BytesPerFrame;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    std::function<void(float*, int)> FRender;
    bool FFloats;
    std::vector<float> FSamples;
};

} // namespace

struct TQtSoundOutput::TState {
    int Rate = 0;
    std::function<void(float*, int)> Render;
    bool Tried = false;
    std::unique_ptr<QMediaDevices> Devices;
    std::unique_ptr<TSoundStream> Stream;
    std::unique_ptr<QAudioSink> Sink;
    int BytesPerFrame = 8;
};

TQtSoundOutput::TQtSoundOutput(int Rate, std::function<void(float* Stereo, int Frames)> Render)
    : F(std::make_unique<TState>())
{
    F->Rate = Rate;
    F->Render = std::move(Render);
}

TQtSoundOutput::~TQtSoundOutput()
{
    if (F->Sink)
        F->Sink->stop();
}

bool TQtSoundOutput::Playing() const { return FOn && F->Sink && F->Sink->state() != QAudio::StoppedState; }

void TQtSoundOutput::SetOn(bool On)
{
    FOn = On;
    if (!On) {
        if (F->Sink)
            F->Sink->stop();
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
        F->BytesPerFrame = Floats ? 8 : 4;
        F->Stream = std::make_unique<TSoundStream>(F->Render, Floats);
        F->Stream->open(QIODevice::ReadOnly);
        F->Sink = std::make_unique<QAudioSink>(Device, Format);
        F->Sink->setBufferSize(static_cast<qsizetype>(kBufferSeconds * F->Rate) * F->BytesPerFrame);
        F->Stream->OnRead = [this](int Frames) {
            if (OnPulled && F->Sink) {
                const qsizetype Free = F->Sink->bytesFree();
                OnPulled(Frames, std::max<qsizetype>(0, F->Sink->bufferSize() - Free) / F->BytesPerFrame);
            }
        };
    }
    if (F->Sink && F->Sink->state() == QAudio::StoppedState)
        F->Sink->start(F->Stream.get());
}
