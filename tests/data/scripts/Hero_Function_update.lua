function Hero.update ( n )
    local t = { }
    t.x = n + nil
    return t
end
