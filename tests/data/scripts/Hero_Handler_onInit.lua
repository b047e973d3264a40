--------------------------------------------------------------------------------
--  Handler.......... : onInit
--------------------------------------------------------------------------------
function Hero.onInit ( )
    local o = ai and this.getObject ( )
    local x, y, z = object.getTranslation ( o, object.kGlobalSpace )
    log.message ( "Hero at ", x )
end
