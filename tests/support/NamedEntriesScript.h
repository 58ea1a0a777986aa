#pragma once
// A python script that writes an archive whose entries carry exactly the given names, however
// unsafe: sys.argv[1] is the archive (zip by its extension, else tar), sys.argv[2] a JSON file
// with the list of names; each entry holds "x".
namespace vaz::test {

inline constexpr char kNamedEntriesScript[] = R"(
import io, json, sys, tarfile, zipfile
names = json.load(open(sys.argv[2]))
if sys.argv[1].endswith('.zip'):
    with zipfile.ZipFile(sys.argv[1], 'w') as z:
        for n in names:
            info = zipfile.ZipInfo('placeholder')
            info.filename = n  # as it is: the constructor would cut it at a NUL
            if '\\' in n:
                info.create_system = 0  # as if made on Windows
            z.writestr(info, 'x')
else:
    with tarfile.open(sys.argv[1], 'w', format=tarfile.GNU_FORMAT) as t:
        for n in names:
            info = tarfile.TarInfo(n)
            info.size = 1
            t.addfile(info, io.BytesIO(b'x'))
)";

}  // namespace vaz::test
