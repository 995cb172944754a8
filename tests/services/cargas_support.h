#pragma once
// What the tests of the freight-load client share.
#include <set>
#include <string>

namespace kovra::services::cargas::testing {

// The booking contracts keep the service's own field order and track no field: every field is
// always written.
inline const std::set<std::string> bookingClasses = {
    "Booking2",
    "BookingStatus2",
    "BookingStatusMaritme2",
    "BookingStatusAir2",
    "BookingPortage2",
    "BookingPortageFreight2",
    "BookingPortageRoutingInformation2",
    "BookingPortageCargoDetails2",
    "BookingContainer2",
    "BookingContainerDetails2",
};

} // namespace kovra::services::cargas::testing
