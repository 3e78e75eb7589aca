/*
 * Gets a plug-in's menu name straight from its file on disk. ReadName first has the ELF header
 * checked, then walks the entries of the file's resource block until one has the wanted type, and
 * leaves the decoding of its bytes to the NE reader. A failed check, a missing block and a search
 * without a match all give FALSE.
 */
#include "filterhost/CElfResourceReader.h"

#include <elf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>

#include "filterhost/CNEResourceReader.h"
#include "platform/kernel/resource.h"

namespace {

#if defined(__x86_64__)
constexpr uint16_t kMachine = EM_X86_64;
#elif defined(__aarch64__)
constexpr uint16_t kMachine = EM_AARCH64;
#else
#error "no ELF machine for this processor"
#endif

}  // namespace

bool CElfResourceReader::IsSharedObject(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  Elf64_Ehdr h;
  const ssize_t got = pread(fd, &h, sizeof h, 0);
  close(fd);
  if (got != static_cast<ssize_t>(sizeof h)) return false;
  return std::memcmp(h.e_ident, ELFMAG, SELFMAG) == 0 && h.e_ident[EI_CLASS] == ELFCLASS64 &&
         h.e_ident[EI_DATA] == ELFDATA2LSB && h.e_type == ET_DYN && h.e_machine == kMachine;
}

BOOL CElfResourceReader::ReadName(LPCSTR file, LPCSTR type, LPSTR buffer) {
  if (!file || !type || !IsSharedObject(file)) return FALSE;
  const std::optional<kv::ResourceBlock> block = kv::ReadResourceBlockFromFile(file);
  if (!block) return FALSE;
  for (const kv::ResourceEntry& entry : block->Entries()) {
    // Types given by number are passed over; the first entry whose type name matches ends the
    // search.
    if (entry.type.isId || entry.type.text != type) continue;
    char name[CNEResourceReader::kNameSize];
    const size_t n = CNEResourceReader::NameFromResource(entry.data.data(), entry.data.size(), name);
    // Without a buffer the call still tells whether the resource exists.
    if (buffer) std::memcpy(buffer, name, n + 1);
    return TRUE;
  }
  return FALSE;
}
