// First: the suite turns off a warning its header-defined bodies would raise.
#include "ble/LinkContract.h"

#include "QtHarness.h"

namespace taldo::ble::contract {

INSTANTIATE_TEST_SUITE_P(Qt, LinkContract, ::testing::Values(HarnessFactory([] {
                             return std::make_unique<test::QtHarness>();
                         })));

} // namespace taldo::ble::contract
