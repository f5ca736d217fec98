/*
 * Plays a film by reading frames from its open file and drawing them when xService is called,
 * which works out the due frame from the time since the start. xPlayAt stops the registered video,
 * releases the sound device, reads the size through xLoad and has openPlayer parse the file, fill
 * the sound buffer and show frame 0. Reaching the end just halts the frames; xStop closes the
 * player, restores the palette and takes the sound device back. The private helpers take no lock,
 * so xPlayAt, xStop and xService hold the media mutex around them.
 */
#include "engine/media/xcVideo.h"

#include "engine/core/xByteOrder.h"
#include "engine/core/xDebug.h"
#include "engine/core/xErrors.h"
#include "engine/core/xcFile.h"
#include "engine/media/xcMediaObjects.h"
#include "engine/media/xcSoundDevice.h"
#include "engine/window/xcVorn.h"
#include "platform/os/clock.h"

#include <cstdio>
#include <vector>

namespace {

// Video device ids live far above the music play numbers so the two never meet in xNotify.
constexpr int32_t kFirstVideoDevice = 0x40000000;
std::vector<xcVideo*> gVideos;


} // namespace

xcVideo::xcVideo(const xcResMediaEntry& entry) : xcMultimedia(entry) { gVideos.push_back(this); }

xcVideo::~xcVideo() {
    closePlayer();
    if (xMediaList != nullptr && xMediaList->videoItem == id_) xMediaList->videoItem = 0;
    for (auto it = gVideos.begin(); it != gVideos.end(); ++it) {
        if (*it == this) {
            gVideos.erase(it);
            break;
        }
    }
}

xcVideo* xcVideo::xForDevice(int32_t deviceId) {
    // deviceId_ is 0 while a player is closed, so without this range test a search for 0 would
    // answer the first closed video.
    if (deviceId < kFirstVideoDevice) return nullptr;
    for (xcVideo* video : gVideos)
        if (video->deviceId_ == deviceId) return video;
    return nullptr;
}

int16_t xcVideo::xLoad() {
    xcMediaLock lock(xMediaMutex());
    char fileName[300];
    std::snprintf(fileName, sizeof fileName, "%s.AVI", name_);
    xcFile file(fileName, xk_FILE_READ, pathPrefix_);
    if (file.xOpen() == 0) return xk_ERROR_FILENOTFOUND;
    // The main header starts at offset 32; width and height are 32 and 36 bytes into it.
    uint8_t header[56];
    // A short header or a size outside 1 to 4096 is no error: the earlier width_ and height_ stay,
    // 320 by 200 at first, until openPlayer sets them from the parsed film.
    if (file.xSeek(32, xk_SEEK_BEGIN) == 32 && file.xRead(header, sizeof header) == static_cast<int32_t>(sizeof header)) {
        const uint32_t w = vorn::readLe32(header + 32);
        const uint32_t h = vorn::readLe32(header + 36);
        if (w > 0 && h > 0 && w <= 4096 && h <= 4096) {
            width_ = static_cast<int32_t>(w);
            height_ = static_cast<int32_t>(h);
        }
    }
    std::snprintf(path_, sizeof path_, "%s", file.xGetName());
    loaded_ = 1;
    return 0;
}

int16_t xcVideo::xPlay() { return xPlayAt(-1, -1); }

int16_t xcVideo::xPlayAt(int32_t x, int32_t y) {
    xcMediaLock lock(xMediaMutex());
    // One video at a time: the player and the channel hold only one.
    if (xMediaList != nullptr && xMediaList->videoItem != 0) {
        if (xcMultimedia* other = xMediaList->xFind(xMediaList->videoItem)) other->xStop();
    }
    // Each way out after this point has to give the device back: the two failures do it here, a
    // playing film leaves it to xStop.
    if (xSoundDevice != nullptr) xSoundDevice->xRelease();
    if (int16_t e = xLoad(); e != 0) {
        if (xSoundDevice != nullptr) xSoundDevice->xReacquire();
        return e;
    }
    const int32_t screenWidth = xVorn != nullptr ? xVorn->xGetWidth() : 640;
    const int32_t screenHeight = xVorn != nullptr ? xVorn->xGetHeight() : 480;
    // A negative coordinate means the last position, or the centre when there is none: a 320 by
    // 200 film on a 640 by 480 screen lands at 160, 140.
    x = x >= 0 ? x : lastX_ >= 0 ? lastX_ : screenWidth / 2 - width_ / 2;
    y = y >= 0 ? y : lastY_ >= 0 ? lastY_ : screenHeight / 2 - height_ / 2;
    xMediaModifyForOffset(x, y);
    if (!openPlayer(x, y)) {
        xDebugText(0, ("xcVideo::xPlayAt: " + lastError_ + "\n").c_str());
        if (xSoundDevice != nullptr) xSoundDevice->xReacquire();
        return 0;
    }
    if (xMediaList != nullptr) {
        xMediaList->videoDevice = deviceId_;
        xMediaList->videoItem = id_;
        xMediaList->videoEnded = 0;
    }
    lastX_ = x;
    lastY_ = y;
    playing_ = 1;
    paused_ = 0;
    return 0;
}

bool xcVideo::openPlayer(int32_t x, int32_t y) {
    closePlayer();
    if (file_.xOpen(path_, xk_FILE_READ, 0) == 0) {
        lastError_ = std::string(path_) + ": cannot open";
        return false;
    }
    fileSize_ = file_.xSeekEnd();
    auto readAt = [this](uint32_t offset, void* buffer, uint32_t n) {
        // The sum is made in 64 bits: offset 0xFFFFFFF0 plus 0x20 would wrap to 0x10 in 32 bits
        // and pass as inside the file.
        if (static_cast<uint64_t>(offset) + n > fileSize_) return false;
        if (file_.xSeek(static_cast<int32_t>(offset), xk_SEEK_BEGIN) != offset) return false;
        return file_.xRead(buffer, static_cast<int32_t>(n)) == static_cast<int32_t>(n);
    };
    std::string error;
    if (!vorn::media::parseAvi(readAt, fileSize_, avi_, error)) {
        lastError_ = std::string(path_) + ": " + error;
        file_.xClose();
        return false;
    }
    for (int i = 0; i < 256; ++i) {
        const vorn::media::AviColour& c = avi_.palette[static_cast<size_t>(i)];
        // Mapping the 256 palette entries once leaves showFrame a table lookup per pixel. The
        // shift turns 8-bit components into 6-bit ones, 255 into 63.
        colourMap_[i] = xMediaNearestColour(c.red >> 2, c.green >> 2, c.blue >> 2);
    }
    decoded_.assign(static_cast<size_t>(avi_.width) * avi_.height, 0);
    width_ = avi_.width;
    height_ = avi_.height;
    shownX_ = x;
    shownY_ = y;
    // The film's sound goes straight into the mixer: our own voices are held off while it
    // plays, the device itself stays open for it.
    vorn::media::Mixer* mixer = xMediaMixer();
    uint64_t soundBytes = 0;
    for (const auto& c : avi_.sound) soundBytes += c.size;
    // Chunk sizes come from the file, so a list that adds up to more than the file itself gets no
    // buffer and the film runs silent.
    if (mixer != nullptr && avi_.hasSound && soundBytes > 0 && soundBytes <= fileSize_) {
        sound_ = mixer->createBuffer(avi_.soundFormat, static_cast<size_t>(soundBytes));
        size_t at = 0;
        for (const auto& c : avi_.sound) {
            chunk_.resize(c.size);
            if (sound_ == nullptr || !readAt(c.offset, chunk_.data(), c.size)) break;
            mixer->write(sound_, at, chunk_.data(), chunk_.size());
            at += c.size;
        }
    }
    static int32_t nextDevice = kFirstVideoDevice;
    deviceId_ = nextDevice++;
    if (nextDevice < kFirstVideoDevice) nextDevice = kFirstVideoDevice;
    playerOpen_ = true;
    playerPlaying_ = true;
    startTime_ = vorn::os::nowMs();
    // -1 makes frame 0 the next to decode. It has to be set before showFrame(0), which after an
    // earlier run would otherwise find nothing left to decode.
    frameIndex_ = -1;
    showFrame(0);
    if (sound_ != nullptr) mixer->play(sound_, false);
    return true;
}

// Catches up from the last decoded frame and draws once: with frame 2 shown and 5 due, frames 3, 4
// and 5 are decoded and 5 is drawn.
void xcVideo::showFrame(int32_t index) {
    // RLE frames build on the one before: every frame up to `index` is decoded in order.
    while (frameIndex_ < index && frameIndex_ + 1 < static_cast<int32_t>(avi_.frames.size())) {
        const vorn::media::AviChunk& c = avi_.frames[static_cast<size_t>(frameIndex_ + 1)];
        chunk_.resize(c.size);
        const bool read = file_.xSeek(static_cast<int32_t>(c.offset), xk_SEEK_BEGIN) == c.offset &&
                          file_.xRead(chunk_.data(), static_cast<int32_t>(c.size)) == static_cast<int32_t>(c.size);
        if (!read) {
            // A frame that cannot be read ends the film.
            playerPlaying_ = false;
            return;
        }
        vorn::media::decodeAviFrame(avi_, chunk_.data(), chunk_.size(), decoded_);
        ++frameIndex_;
    }
    mapped_.resize(decoded_.size());
    for (size_t i = 0; i < decoded_.size(); ++i) mapped_[i] = colourMap_[decoded_[i]];
    xMediaDrawFrame(mapped_.data(), avi_.width, avi_.height, shownX_, shownY_);
}

void xcVideo::closePlayer() {
    if (sound_ != nullptr && xMediaMixer() != nullptr) xMediaMixer()->releaseBuffer(sound_);
    sound_ = nullptr;
    file_.xClose();
    playerOpen_ = false;
    playerPlaying_ = false;
    deviceId_ = 0;
}

void xcVideo::xService() {
    xcMediaLock lock(xMediaMutex());
    if (!playerPlaying_) return;
    // Widened before the multiplication, since 32-bit microseconds would overflow after about 71
    // minutes. At 100000 microseconds per frame, 250 ms gives frame 2.
    const uint64_t elapsedUs = static_cast<uint64_t>(vorn::os::nowMs() - startTime_) * 1000u;
    const uint64_t due = elapsedUs / avi_.microSecPerFrame;
    const auto frames = static_cast<uint64_t>(avi_.frames.size());
    if (due >= frames) {
        // Late idle calls may have missed the last frames, so the final picture is still brought
        // up. playing_ stays 1 and the sound buffer stays held until xStop.
        if (frameIndex_ + 1 < static_cast<int32_t>(frames)) showFrame(static_cast<int32_t>(frames - 1));
        playerPlaying_ = false;
        return;
    }
    if (static_cast<int64_t>(due) > frameIndex_) showFrame(static_cast<int32_t>(due));
}

int16_t xcVideo::xStop() {
    xcMediaLock lock(xMediaMutex());
    // Tests playing_ and not playerPlaying_, so a film that has run to its end still gets its
    // palette and sound device handed back.
    if (playing_ == 0) return 0;
    closePlayer();
    if (xMediaList != nullptr && xMediaList->videoItem == id_) {
        xMediaList->videoItem = 0;
        xMediaList->videoDevice = 0;
    }
    playing_ = 0;
    paused_ = 0;
    loaded_ = 0;
    xMediaRestorePalette();
    if (xSoundDevice != nullptr) xSoundDevice->xReacquire();
    return 0;
}

int16_t xcVideo::xUnload() {
    xcMediaLock lock(xMediaMutex());
    if (playing_ != 0) xStop();
    loaded_ = 0;
    return 0;
}

// Pausing closes the player, so xResume plays from frame 0 again, at the last position.
int16_t xcVideo::xPause() { return xStop(); }
int16_t xcVideo::xResume() { return xPlayAt(lastX_, lastY_); }
int16_t xcVideo::xSetVolume(int32_t) { return 0; }
