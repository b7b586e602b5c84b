/*
 * Makes a discipline's picture on its first request, by shrinking the face raster to a square PNG,
 * and answers later requests from a map.
 */
#include "range_web/face_pictures.h"

#include <QBuffer>
#include <QImage>
#include <opencv2/imgproc.hpp>

#include "faces/target_face.h"
#include "session/discipline_catalogue.h"

namespace halvik::range::web {

const FacePicture* FacePictures::find(std::string_view discipline) {
    if (const auto it = made_.find(discipline); it != made_.end()) return &it->second;
    const DisciplineEntry* entry = find_discipline(discipline);
    if (entry == nullptr) return nullptr;
    const auto face = make_face(entry->face_class);
    if (!face || face->target.empty() || face->scale <= 0) return nullptr;
    cv::Mat small;
    cv::resize(face->target, small, cv::Size(kSide, kSide), 0, 0, cv::INTER_AREA);
    // QImage uses the pixels of small without copying them, so small must outlive the save()
    // below.
    const QImage image(small.data, small.cols, small.rows, static_cast<qsizetype>(small.step),
                       QImage::Format_RGB888);
    FacePicture picture;
    QBuffer buffer(&picture.png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Taken from the full raster, not the shrunk one: 2000 pixels at a scale of 10 give 200 mm.
    picture.width_mm = face->target.cols / face->scale;
    picture.calibre_mm = entry->caliber;
    // Map entries do not move, so the pointer stays valid when later pictures are added.
    return &made_.emplace(std::string(discipline), std::move(picture)).first->second;
}

}  // namespace halvik::range::web
