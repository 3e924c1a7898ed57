/*
 * Holds the per-file metadata cache and fills it from CParserWrapper. parseUserData turns the
 * wrapper's GPS fixes and sensor samples into one packet model without touching the cache.
 * getUserData and cacheUserData append a model only when no entry has its path, so the first model
 * cached for a path stays. Lookups compare an entry's name with the file's path string.
 */
#include "metadata/PacketCache.h"

#include "metadata/CParserWrapper.h"
#include "metadata/FFmpeg.h"
#include "platform/system/FileSystemRepresentation.h"

#include <algorithm>

QList<orvoPacketModel> packetCache;

std::optional<orvoPacketModel> packetModelForURL(const QUrl& url) {
    // Metadata is kept under the file's path string, which keeps names that are not UTF-8.
    const QString path = platform::filePath(url);
    for (const orvoPacketModel& model : std::as_const(packetCache)) {
        if (model.name == path)
            return model;
    }
    return std::nullopt;
}

void getUserData(const QString& path, FFmpeg& reader) {
    for (const orvoPacketModel& model : std::as_const(packetCache)) {
        if (model.name == path)
            return;
    }
    // On parse failure nothing is cached and the data stream goes to FFmpeg instead, so a later
    // call parses the file again.
    std::optional<orvoPacketModel> model = parseUserData(path);
    if (!model) {
        reader.getDataForFile(path);
        return;
    }
    packetCache.append(std::move(*model));
}

std::optional<orvoPacketModel> parseUserData(const QString& path) {
    CParserWrapper wrapper(false);
    if (!wrapper.parse(path))
        return std::nullopt;

    const QList<GpsData> fixes = wrapper.getGpsDatas().value_or(QList<GpsData>());
    const QList<SensorData> samples = wrapper.getSensorDatas().value_or(QList<SensorData>());
    orvoPacketModel model;
    model.name = path;
    // Fixes and samples are paired by index: with 10 fixes and 12 samples, 12 packets are made and
    // the last two carry no GPS fields.
    const qsizetype count = std::max(fixes.size(), samples.size());
    model.packet.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        OrvoVideoPacket packet;
        if (i < samples.size()) {
            packet.gsensor_x = samples[i].getX();
            packet.gsensor_y = samples[i].getY();
            packet.gsensor_z = samples[i].getZ();
        }
        if (i < fixes.size()) {
            packet.gps_speed = fixes[i].getSpeed();
            packet.gps_latitude = fixes[i].getLat();
            packet.gps_longitude = fixes[i].getLng();
        }
        // Every packet gets direction 1 on both axes, whatever the fix.
        packet.gps_dir_lati = 1;
        packet.gps_dir_longi = 1;
        model.packet.append(packet);
    }
    return model;
}

void cacheUserData(orvoPacketModel model) {
    for (const orvoPacketModel& cached : std::as_const(packetCache)) {
        if (cached.name == model.name)
            return;
    }
    packetCache.append(std::move(model));
}
