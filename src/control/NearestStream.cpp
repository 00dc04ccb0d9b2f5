/*
 * Picks the closest usable stream in one pass over the table, and judges whether a closer one
 * justifies a change. The result points into the table's own list, so it must not outlive that
 * list.
 */
#include "NearestStream.h"

#include "rtcm/Geodesy.h"
#include "sourcetable/CSourceTable.h"
#include "sourcetable/StreamLogin.h"
#include "sourcetable/StreamPosition.h"

namespace {

bool CarriesRtcm3(const StreamRecord& stream)
{
    // A prefix test: "RTCM 3.2" and "rtcm 3" pass, "RTCM 2.3" does not.
    return stream.format().trimmed().startsWith(QLatin1String("RTCM 3"), Qt::CaseInsensitive);
}

bool Usable(const StreamRecord& stream, bool haveLogin)
{
    const StreamLogin login = LoginOf(stream);
    return login == StreamLogin::None || (login == StreamLogin::Basic && haveLogin);
}

} // namespace

std::optional<NearestStream> FindNearestStream(const CSourceTable& table, double latitude, double longitude,
                                               bool haveLogin)
{
    std::optional<NearestStream> nearest;
    for (const StreamRecord& stream : table.m_streams) {
        const std::optional<StreamCoordinates> at = StreamCoordinatesOf(stream);
        if (!at || !CarriesRtcm3(stream) || !Usable(stream, haveLogin)) {
            continue;
        }
        const double km = rtcm::SurfaceDistanceKm(latitude, longitude, at->latitude, at->longitude);
        if (!nearest || km < nearest->km) {
            nearest = NearestStream{&stream, km};
        }
    }
    return nearest;
}

bool WorthSwitching(double currentKm, double candidateKm)
{
    // The two limits meet at 30 km: from 24 km a candidate must be under 14, from 60 km under 40.
    return candidateKm < currentKm - 10.0 && candidateKm < currentKm * 2.0 / 3.0;
}
