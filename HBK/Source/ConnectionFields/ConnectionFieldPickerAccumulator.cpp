/*
 * Gathers pick candidates and then names the nearest one. Offer keeps at most one feature for each
 * pair of kind and key, GetNearestFeature compares the kept features across the lists, and Clear
 * empties the lists for another pick.
 */
#include "ConnectionFields/ConnectionFieldPickerAccumulator.h"

namespace VARO {

void ConnectionFieldPickerAccumulator::Offer(u32 kind, const ConnectionField* field, u32 pointIndex,
                                             const Matrix3D& frame, u32 key, float distanceSquared)
{
    if (kind >= ConnectionFieldKind::Count)
        return;
    FeatureList& list = lists[kind];
    for (PickedFeature& feature : list)
    {
        if (feature.key != key)
            continue;
        if (feature.distanceSquared > distanceSquared)
        {
            feature.field = field;
            feature.pointIndex = pointIndex;
            feature.frame = frame;
            feature.distanceSquared = distanceSquared;
        }
        // A feature at the same distance or farther is dropped, so of equals the first one offered
        // stays.
        return;
    }
    PickedFeature feature;
    feature.field = field;
    feature.pointIndex = pointIndex;
    feature.frame = frame;
    feature.key = key;
    feature.distanceSquared = distanceSquared;
    list.Append(feature);
}

const ConnectionFieldPickerAccumulator::PickedFeature*
ConnectionFieldPickerAccumulator::GetNearestFeature() const
{
    const PickedFeature* nearest = nullptr;
    for (const FeatureList& list : lists)
    {
        for (const PickedFeature& feature : list)
        {
            if (!nearest || feature.distanceSquared < nearest->distanceSquared)
                nearest = &feature;
        }
    }
    // The result points into the lists, so use it before the next Offer or Clear.
    return nearest;
}

void ConnectionFieldPickerAccumulator::Clear()
{
    for (FeatureList& list : lists)
        list.Clear();
}

} // namespace VARO
