#pragma once

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <vector>

// The terrain sample: a height map of gentle hills (one byte a sample, 127 at the level of
// the ground plane) and a grass picture that repeats across it without a seam.
namespace TerrainPictures {

constexpr int HeightMapSize = 64;
constexpr int TextureSize = 512;

// Row by row from the top, HeightMapSize bytes a row.
std::vector<std::uint8_t> HeightSamples();

// A Windows bitmap of 8 bits a pixel with a grey palette (index n is grey level n), rows
// stored from the bottom as the format asks.
QByteArray HeightMapFile(const std::vector<std::uint8_t>& samples, int width, int height);

QImage GrassTexture();

} // namespace TerrainPictures
