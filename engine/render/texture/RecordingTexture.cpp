/*
 * Stands in for a device texture: every creation attempt is counted, and an attempt fails when
 * refused or given no colour image. Otherwise it keeps a copy of the colour image so tests can
 * read back its type and pixels.
 */
#include "engine/render/texture/RecordingTexture.h"

namespace tesk {

RecordingTexture::~RecordingTexture() { ReleaseHardwareTexture(); }

bool RecordingTexture::CreateHardwareTexture(ImageData* colour, ImageData* alpha, const TextureParams& params) {
    ++m_creations;
    if (m_refuse || !colour) return false;
    m_type = colour->GetDataType();
    m_copy = *colour;
    m_loaded = true;
    return true;
}

Rgba RecordingTexture::GetCreatedPixel(int x, int y) const {
    if (m_copy.GetDataType() < IMAGE_DATA_GRAY || m_copy.GetDataType() > IMAGE_DATA_RGBA) return Rgba(0, 0, 0, 0);
    return m_copy.GetPixelColor(x, y);
}

}  // namespace tesk
