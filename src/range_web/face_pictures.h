#pragma once
// The faces the lane pages draw their shots on: the station's own face raster of a discipline,
// made smaller and sent as PNG, with what a page needs to place a shot given in mm on it. Each
// discipline's picture is made once and kept.

#include <QByteArray>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace halvik::range::web {

struct FacePicture {
    QByteArray png;
    double width_mm = 0;    // the picture's side in mm; its centre is the face's centre
    double calibre_mm = 0;  // a shot's mark
};

class FacePictures {
  public:
    static constexpr int kSide = 600;  // pixels: sharp enough for a hall screen's cell

    // The picture of a discipline of the catalogue, or nothing for any other name.
    const FacePicture* find(std::string_view discipline);

  private:
    std::map<std::string, FacePicture, std::less<>> made_;
};

}  // namespace halvik::range::web
