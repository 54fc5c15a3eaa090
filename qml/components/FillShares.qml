import QtQuick

// How a layout shares a row's width among items that fill it: each grows
// from the width it asks for in proportion to it; with too little room, each
// gives up width in a share that favours the wider ones. For the rows and
// grids that lay out what a list makes without being layouts, so that they
// look as a layout would have them.
QtObject {
    // The widths that items filling a layout's row, asking for the widths
    // `asked` (-1 for a hidden one), `spacing` apart, take of `width`.
    function shares(asked, width, spacing) {
        const shown = asked.filter(w => w >= 0)
        const n = shown.length
        const out = asked.map(() => 0)
        if (n === 0)
            return out
        const sum = shown.reduce((a, b) => a + b, 0)
        const room = width - (n - 1) * spacing
        const factors = asked.map(() => 0)
        if (room < sum) {
            // Each gives up width by a factor that favours the wider ones.
            let total = 0
            for (let i = 0; i < asked.length; ++i) {
                if (asked[i] < 0 || room <= 0 || sum <= 0)
                    continue
                factors[i] = asked[i] * Math.pow(room / sum, asked[i] / sum)
                total += factors[i]
            }
            for (let i = 0; i < asked.length; ++i)
                out[i] = asked[i] < 0 || total <= 0 ? 0 : Math.max(0, room) * factors[i] / total
            return out
        }
        // Each grows in proportion to the width it asks for; items that
        // ask for none share the room evenly.
        const available = room - sum
        for (let i = 0; i < asked.length; ++i) {
            if (asked[i] >= 0)
                out[i] = sum > 0 ? asked[i] + available * asked[i] / sum : room / n
        }
        return out
    }
}
