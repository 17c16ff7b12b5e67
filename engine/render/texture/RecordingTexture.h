#pragma once
// The texture of the recording renderer (RecordingRenderer.h): it reads its
// image like every texture but has no device, so "creating" it only notes
// the picture's size and format. Tests of the texture registry use it, and
// so does a program run without a graphics back end. A test may make the
// "device" refuse it (SetRefuseCreation) and count the attempts.
#include "engine/image/ImageData.h"
#include "engine/render/Texture.h"

namespace tesk {

class RecordingTexture : public Texture {
public:
    using Texture::Texture;
    ~RecordingTexture() override;

    bool IsLoaded() const override { return m_loaded; }
    bool CreateHardwareTexture(ImageData* colour, ImageData* alpha, const TextureParams& params) override;
    void ReleaseHardwareTexture() override { m_loaded = false; }

    void SetRefuseCreation(bool refuse) { m_refuse = refuse; }
    int GetCreationCount() const { return m_creations; }
    // The picture last handed over.
    ImageDataType GetCreatedType() const { return m_type; }
    Rgba GetCreatedPixel(int x, int y) const;

private:
    bool m_loaded = false;
    bool m_refuse = false;
    int m_creations = 0;
    ImageDataType m_type = IMAGE_DATA_INVALID;
    ImageData m_copy;
};

}  // namespace tesk
