#include "Queries.h"

#include "CatalogFile.h"
#include "Record.h"

namespace katalog {

std::string_view BrightnessClass(std::string_view name) {
    return name.find('H') != std::string_view::npos ? "HIGH" : "LOW";
}

bool MeetsCriteria(const SearchCriteria& criteria, std::string_view name, std::int32_t xPoints,
                   std::int32_t yPoints) {
    if (!criteria.ColorCode.empty() && name.find(criteria.ColorCode) == std::string_view::npos) {
        return false;
    }
    if (!criteria.Brightness.empty() && BrightnessClass(name) != criteria.Brightness) {
        return false;
    }
    if (criteria.XPointsFilter != 0 && criteria.XPointsFilter != xPoints) {
        return false;
    }
    return criteria.YPointsFilter == 0 || criteria.YPointsFilter == yPoints;
}

void LoadAllTypes(const NameSink& sink) {
    CatalogReader reader;
    reader.Open();
    std::string name;
    while (!reader.AtEnd()) {
        DecodeText(reader.ReadNextRecord(), layout::Name, name);
        sink(name);
    }
    reader.Close();
}

void SearchTypes(const SearchCriteria& criteria, const NameSink& sink) {
    CatalogReader reader;
    reader.Open();
    std::string name;
    while (!reader.AtEnd()) {
        const unsigned char* record = reader.ReadNextRecord();
        DecodeText(record, layout::Name, name);
        if (MeetsCriteria(criteria, name, DecodeInteger(record, layout::XPoints),
                          DecodeInteger(record, layout::YPoints))) {
            sink(name);
        }
    }
    reader.Close();
}

std::optional<TPanelType> FindFirstType(std::string_view name) {
    CatalogReader reader;
    reader.Open();
    std::string recordName;
    while (!reader.AtEnd()) {
        const unsigned char* record = reader.ReadNextRecord();
        DecodeText(record, layout::Name, recordName);
        if (recordName == name) {
            TPanelType found;
            DecodeRecord(record, found);
            return found;
        }
    }
    return std::nullopt;
}

}  // namespace katalog
