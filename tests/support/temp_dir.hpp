#pragma once
// A fresh directory under the system's temporary directory, removed with
// everything in it at the end of the scope, also where a test took its own
// permissions away.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace ostrel::test {

class TempDir {
  public:
    TempDir() {
        std::string templ = (std::filesystem::temp_directory_path() / "ostrel-test-XXXXXX");
        if (mkdtemp(templ.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path_ = templ;
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        namespace fs = std::filesystem;
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        for (fs::recursive_directory_iterator it(path_, ec), end; !ec && it != end;
             it.increment(ec)) {
            std::error_code entry_ec;
            if (it->is_directory(entry_ec) && !it->is_symlink(entry_ec)) {
                fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, entry_ec);
            }
        }
        fs::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace ostrel::test
