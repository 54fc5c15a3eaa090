/*
 * Ties the trainer program's C++ types to their server schemas through specialisations of
 * ContractDeclaration. Each one offers the same four static members, so generic code can read them
 * by type without an object. The lists are flat: a nested object appears in its parent as one key,
 * and its own keys stand in the specialisation for its type. Include this header before using
 * ContractDeclaration with these types, since an explicit specialisation must be declared ahead of
 * a use that would instantiate the primary template.
 */
#pragma once

// The contract declarations of the trainer program's types that travel in the
// server's JSON as they are. They live here, beside the API, because the
// program model does not depend on the API module. The key lists are written
// out: a contract check compares them with the schema, and a test compares
// them with the keys the types actually read and write.

#include "api/Contract.h"
#include "core/program/ProgramRoad.h"
#include "core/program/ProgramStep.h"
#include "core/program/TrainerProgram.h"

#include <string>
#include <string_view>
#include <vector>

namespace taldo::api {

// The outermost object. "road" is a single key here, while "mass_kg" and its neighbours are listed
// under ProgramRoad.
template <>
struct ContractDeclaration<core::TrainerProgram> {
    static constexpr std::string_view typeName = "TrainerProgram";
    static constexpr std::string_view schemaName = "TrainerProgramOut";
    static std::vector<std::string> codingKeyNames()
    {
        return {"kind", "title", "planned_id", "protocol_id", "on", "steps", "total_s", "thresholds",
                "ftp_used_w", "power_zones", "hr_zones", "power_zones_model", "hr_zones_model",
                "rules", "missing", "library_id", "wbal_model", "road", "road_missing"};
    }
    // An empty list means that no key of this type is declared as local.
    static std::vector<std::string> localExtensionKeys() { return {}; }
};

template <>
struct ContractDeclaration<core::ProgramRoad> {
    static constexpr std::string_view typeName = "ProgramRoad";
    // The schema name differs from the C++ name by more than the suffix, so one cannot be derived
    // from the other.
    static constexpr std::string_view schemaName = "TrainerRoadOut";
    static std::vector<std::string> codingKeyNames()
    {
        return {"mass_kg", "rider_kg", "bike_kg", "cda_m2", "crr", "eta", "rho_kg_m3", "method"};
    }
    static std::vector<std::string> localExtensionKeys() { return {}; }
};

// A separate type from ProgramRoad, with its own schema.
template <>
struct ContractDeclaration<core::ProgramRoadValue> {
    static constexpr std::string_view typeName = "ProgramRoadValue";
    static constexpr std::string_view schemaName = "TrainerRoadValueOut";
    static std::vector<std::string> codingKeyNames()
    {
        return {"value", "unit", "date", "source"};
    }
    static std::vector<std::string> localExtensionKeys() { return {}; }
};

template <>
struct ContractDeclaration<core::ProgramStep> {
    static constexpr std::string_view typeName = "ProgramStep";
    static constexpr std::string_view schemaName = "TrainerStepOut";
    // Built anew on each call and returned by value, so a caller may sort or change its copy.
    static std::vector<std::string> codingKeyNames()
    {
        return {"index", "kind", "name", "notes", "duration_s", "distance_m", "control", "target_lo_w",
                "target_hi_w", "erg_w", "target_pct", "hr_lo_bpm", "hr_hi_bpm", "cadence_lo",
                "cadence_hi", "all_out", "ramp_failure", "ramp_to_w"};
    }
    // The only non-empty extension list here. "ramp_to_w" also stays in codingKeyNames(), so the
    // extensions are a subset of the keys and not an addition to them.
    static std::vector<std::string> localExtensionKeys() { return {"ramp_to_w"}; }
};

template <>
struct ContractDeclaration<core::ThresholdUsed> {
    static constexpr std::string_view typeName = "ThresholdUsed";
    static constexpr std::string_view schemaName = "TrainerThresholdOut";
    static std::vector<std::string> codingKeyNames()
    {
        return {"metric", "value", "unit", "effective_from", "origin", "source"};
    }
    static std::vector<std::string> localExtensionKeys() { return {}; }
};

template <>
struct ContractDeclaration<core::Zone> {
    static constexpr std::string_view typeName = "Zone";
    static constexpr std::string_view schemaName = "TrainerZoneOut";
    static std::vector<std::string> codingKeyNames()
    {
        return {"name", "lo", "hi"};
    }
    static std::vector<std::string> localExtensionKeys() { return {}; }
};

template <>
struct ContractDeclaration<core::WBalModel> {
    static constexpr std::string_view typeName = "WBalModel";
    // Has no "Trainer" prefix, unlike the other schema names here.
    static constexpr std::string_view schemaName = "WBalModelOut";
    static std::vector<std::string> codingKeyNames()
    {
        return {"model", "recovery_scale", "source"};
    }
    static std::vector<std::string> localExtensionKeys() { return {}; }
};

} // namespace taldo::api
