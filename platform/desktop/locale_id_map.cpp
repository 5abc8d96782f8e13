/*
 * Maps a POSIX-style locale name to a locale identifier. It strips the codeset and modifier and
 * looks up language_TERRITORY in a fixed table. A non-empty modifier adds kAlternateSort to the
 * result, and unknown names fall back to kEnglishUs.
 */
#include "platform/desktop/locale_id_map.h"

#include <array>
#include <string_view>

namespace desktop {
namespace {

struct LocaleRow {
    std::string_view name;  // language_TERRITORY
    std::uint32_t lcid;
};

constexpr std::array kLocales{
    LocaleRow{"ja_JP", 0x0411}, LocaleRow{"en_US", 0x0409}, LocaleRow{"en_GB", 0x0809},
    LocaleRow{"en_AU", 0x0c09}, LocaleRow{"en_CA", 0x1009}, LocaleRow{"en_IE", 0x1809},
    LocaleRow{"en_NZ", 0x1409}, LocaleRow{"de_DE", 0x0407}, LocaleRow{"de_AT", 0x0c07},
    LocaleRow{"de_CH", 0x0807}, LocaleRow{"fr_FR", 0x040c}, LocaleRow{"fr_CA", 0x0c0c},
    LocaleRow{"es_ES", 0x0c0a}, LocaleRow{"es_MX", 0x080a}, LocaleRow{"it_IT", 0x0410},
    LocaleRow{"nl_NL", 0x0413}, LocaleRow{"pt_BR", 0x0416}, LocaleRow{"pt_PT", 0x0816},
    LocaleRow{"sv_SE", 0x041d}, LocaleRow{"da_DK", 0x0406}, LocaleRow{"fi_FI", 0x040b},
    LocaleRow{"nb_NO", 0x0414}, LocaleRow{"pl_PL", 0x0415}, LocaleRow{"cs_CZ", 0x0405},
    LocaleRow{"hu_HU", 0x040e}, LocaleRow{"ru_RU", 0x0419}, LocaleRow{"tr_TR", 0x041f},
    LocaleRow{"zh_CN", 0x0804}, LocaleRow{"zh_TW", 0x0404}, LocaleRow{"zh_HK", 0x0c04},
    LocaleRow{"ko_KR", 0x0412},
};

}  // namespace

std::uint32_t lcidForLocaleName(const QString& name) {
    // language[_TERRITORY][.codeset][@modifier]
    const qsizetype at = name.indexOf(u'@');
    // A bare trailing '@', as in "de_DE@", counts as no modifier.
    const bool hasModifier = at >= 0 && at + 1 < name.size();
    QString base = at >= 0 ? name.left(at) : name;
    const qsizetype dot = base.indexOf(u'.');
    // For example, "de_DE.UTF-8@euro" leaves base "de_DE" with hasModifier true.
    if (dot >= 0) base.truncate(dot);

    // The comparison is exact and case-sensitive, so "de_de" or a bare "de" falls back to
    // kEnglishUs.
    const QByteArray key = base.toLatin1();
    for (const LocaleRow& row : kLocales) {
        if (std::string_view(key.constData(), static_cast<std::size_t>(key.size())) == row.name)
            return hasModifier ? (row.lcid | kAlternateSort) : row.lcid;
    }
    // This fallback also covers an empty name.
    return kEnglishUs;
}

}  // namespace desktop
