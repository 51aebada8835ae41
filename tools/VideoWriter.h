#pragma once

#include <memory>
#include <string>

#include <QSize>

#include "FrameSampler.h"

class TSoundTrack;

// Encodes samples of the lesson as a video through FFmpeg's libraries:
// H.264 in MP4 or VP9 in WebM, chosen by the extension of Name, at a constant
// Fps, in 4:2:0 colour as browsers and slide programs expect. Those codecs
// need even sides, so an odd side gets one more row or column of white.
// With a sound track, the file carries it too (AAC in MP4, Opus in WebM),
// as long as the pictures.
class TVideoWriter : public TSampleSink {
public:
    // Path is where the file is written; Name is the output's name for the
    // choice of format and for messages. Sound, when given, is rendered as
    // the pictures are written, each stretch once the moments in it are
    // known, and must live until Finish. Throws TExportError.
    TVideoWriter(const std::string& Path, const std::string& Name, QSize PictureSize, int Fps,
                 TSoundTrack* Sound = nullptr);
    ~TVideoWriter() override;

    void AddSamples(const QImage& Picture, int Count, const QRegion& Changed) override;
    // Drains the encoder and completes the file.
    void Finish();

    QSize FrameSize() const;
    long long FramesWritten() const;

private:
    struct TState;
    std::unique_ptr<TState> F;
};

// True when Name asks for WebM (VP9) rather than MP4 (H.264).
bool IsWebmName(const std::string& Name);

// Why no video can be made of a picture of that size, or nothing when one
// can: the encoders take frames of a bounded area.
std::string VideoSizeProblem(QSize PictureSize);

// The memory that the encoder for Name holds at that picture size, in
// bytes, as measured with this program's settings, with some room to spare.
std::size_t VideoEncoderBytes(QSize PictureSize, const std::string& Name);
// The address space the encoder's threads take beyond that memory, in bytes.
std::size_t VideoEncoderAddressSpace(const std::string& Name);
