/*
 * Writes and reads PNG files one row at a time through libpng, converting between packed
 * 0xFFRRGGBB pixels and the byte rows libpng handles. Both functions open the file, create
 * libpng's structures and set one jump target for its errors before any other libpng call.
 * Failures come back as false with a text in `error`.
 */
#include "png_file.hpp"

#include <png.h>

#include <cstdio>
#include <memory>

namespace tools {

namespace {

// Closes the file on every return path; the null check covers a failed fopen.
struct File {
  std::FILE* f = nullptr;
  ~File() {
    if (f != nullptr) std::fclose(f);
  }
};

}  // namespace

bool write_png(const std::string& path, const Image& image, std::string& error) {
  File file{std::fopen(path.c_str(), "wb")};
  if (file.f == nullptr) {
    error = "cannot write " + path;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back here with a nonzero value, so failed setup and later
  // write errors share this cleanup. The info test comes first because png_jmpbuf needs a valid
  // png.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    error = "libpng could not write " + path;
    return false;
  }
  png_init_io(png, file.f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
               static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, 9);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(image.width) * 3);
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint32_t p = image.at(x, y);
      // The top byte is dropped: 0xFF102030 is stored as 10 20 30.
      row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<png_byte>(p >> 16);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may fail to reach the disk only now, and the destructor ignores what fclose
  // returns.
  if (std::fflush(file.f) != 0) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

bool read_png(const std::string& path, Image& image, std::string& error) {
  File file{std::fopen(path.c_str(), "rb")};
  if (file.f == nullptr) {
    error = "cannot read " + path;
    return false;
  }
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    error = path + " is no PNG libpng can read";
    return false;
  }
  png_init_io(png, file.f);
  png_read_info(png, info);
  // These four transforms bring palette, grey and 16-bit input to four 8-bit channels, with 0xFF
  // filled in where there is no alpha. The loop below relies on that.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_read_update_info(png, info);
  image.width = static_cast<int>(png_get_image_width(png, info));
  image.height = static_cast<int>(png_get_image_height(png, info));
  image.pixels.assign(static_cast<std::size_t>(image.width) * image.height, 0);
  // Sized after png_read_update_info, so the row length counts the transformed bytes, not those in
  // the file.
  std::vector<png_byte> row(png_get_rowbytes(png, info));
  for (int y = 0; y < image.height; ++y) {
    png_read_row(png, row.data(), nullptr);
    for (int x = 0; x < image.width; ++x) {
      const png_byte* p = &row[static_cast<std::size_t>(x) * 4];
      // The fourth byte is ignored and the pixel made opaque: 10 20 30 80 becomes 0xFF102030.
      image.pixels[static_cast<std::size_t>(y) * image.width + x] =
          0xFF000000u | (std::uint32_t{p[0]} << 16) | (std::uint32_t{p[1]} << 8) | p[2];
    }
  }
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace tools
