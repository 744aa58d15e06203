/*
 * Holds the fixed table of embedded icon files with the size each is loaded at, lays RGBA pictures
 * over a solid colour, and derives ".bmp" file names. The Windows loader reads the table by index,
 * so entry order matters.
 */
#include "core/shared/assets.h"

#include "core/base/path.h"

const std::array<IconFile, embeddedIconCount>& embeddedIconFiles() {
  // Built once on first call; every call returns the same array. "Dokvela.ico" appears three times
  // (64, 32, then 64 last) because each position fills its own icon slot.
  static const std::array<IconFile, embeddedIconCount> files{{
      {"Dokvela.ico", 64},
      {"Dokvela.ico", 32},
      {"txt.ico", 48},
      {"xlsx.ico", 48},
      {"translate.ico", 56},
      {"pptx.ico", 48},
      {"word.ico", 48},
      {"pdf.ico", 48},
      {"menu_home.ico", 48},
      {"menu_settings.ico", 48},
      {"menu_video.ico", 48},
      {"menu_help.ico", 48},
      {"menu_about.ico", 48},
      {"dir_lattocyr.ico", 56},
      {"dir_cyrtolat.ico", 56},
      {"file_type.ico", 56},
      {"file_select.ico", 56},
      {"process_loader.ico", 56},
      {"process_result.ico", 56},
      {"pdf_images.ico", 56},
      {"pdf_office.ico", 56},
      {"pdf_merge.ico", 56},
      {"pdf_compress.ico", 56},
      {"pdf_convert.ico", 56},
      {"pdf_edit.ico", 56},
      {"images_to_pdf_section.ico", 56},
      {"image_select.ico", 56},
      {"pdf_process.ico", 56},
      {"pdf_step_upload.ico", 56},
      {"pdf_step_result.ico", 56},
      {"Dokvela.ico", 64},
  }};
  return files;
}

void compositeOverBackground(Picture& p, Color bg) {
  const int bgc[3] = {redOf(bg), greenOf(bg), blueOf(bg)};
  // Steps one RGBA pixel at a time; any trailing bytes short of a whole pixel are left as they
  // are.
  for (size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
    // Exact rational arithmetic: a double α of 0.2 would truncate 35·0.8 to 27.
    const int a = p.rgba[i + 3];
    for (int c = 0; c < 3; ++c)
      p.rgba[i + size_t(c)] = uint8_t((p.rgba[i + size_t(c)] * a + bgc[c] * (255 - a)) / 255);
    p.rgba[i + 3] = 255;
  }
}

std::string bmpFileName(std::string_view name) {
  // The tests show only the last extension is dropped: "a.b.png" gives "a.b.bmp".
  return splitExtension(name).Stem + ".bmp";
}
