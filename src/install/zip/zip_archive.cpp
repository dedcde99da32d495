#include "install/zip/zip_archive.h"

#include "install/zip/central_directory_location.h"
#include "install/zip/compression_method.h"
#include "install/zip/local_header.h"

namespace quenlark::zip {

namespace {
constexpr std::size_t input_buffer_size = 256 * 1024;
}  // namespace

ZipArchive::ZipArchive(std::unique_ptr<platform::InputFile> file, std::uint64_t size,
                       std::unique_ptr<CentralDirectory> directory)
    : m_file(std::move(file)),
      m_size(size),
      m_directory(std::move(directory)),
      m_input_buffer(input_buffer_size) {}

Result<ZipArchive> ZipArchive::open(platform::InputFile file) {
    auto owned = std::make_unique<platform::InputFile>(std::move(file));
    auto size = owned->size();
    if (!size) return Error{size.error()};
    auto location = locate_central_directory(*owned, *size);
    if (!location) return Error{location.error()};
    auto directory = std::make_unique<CentralDirectory>(*owned, *location);
    auto verified = directory->verify();
    if (!verified) return Error{verified.error()};
    return ZipArchive(std::move(owned), *size, std::move(directory));
}

Result<ZipEntry> ZipArchive::entry(std::uint64_t index) {
    auto entry = m_directory->entry(index);
    if (!entry) return entry;
    auto offset = entry_data_offset(*m_file, *entry, m_size);
    if (!offset) return Error{offset.error()};
    entry->data_offset = *offset;
    auto separate = m_ranges.add(index, entry->local_header_offset, *offset + entry->compressed_size);
    if (!separate) return Error{separate.error()};
    auto decodable = check_decodable(*entry);
    if (!decodable) return Error{decodable.error()};
    return entry;
}

Result<EntryReader> ZipArchive::read(const ZipEntry& entry) {
    auto decoder = make_decoder(entry);
    if (!decoder) return Error{decoder.error()};
    return EntryReader(*m_file, entry, std::move(*decoder), m_input_buffer);
}

}  // namespace quenlark::zip
